#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/app_paths.h"
#include "cli/commands.h"

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(const cli::Args&);
};

// One line per sub-command.
constexpr Command kCommands[] = {
    {"info", "FILE...  show what each file would add to the CD layout", cli::runInfo},
    {"decode", "FILE OUT.wav [--normalize]  write the blocks a burn would produce as a WAVE file", cli::runDecode},
    {"devices", "list the CD devices, the recorder and the driver it gets (writes device.txt)", cli::runDevices},
    {"read-toc", "[--reader N]  print the table of contents of the disc in a reader", cli::runReadToc},
    {"eject", "[--reader N]  open the tray of a reader", cli::runEject},
    {"vdrive", "show|insert|eject|load|remove|image [DRIVE] [cd-r|cd-rw|FILE.cue]  a virtual drive of vdrive.ini", cli::runVdrive},
    {"toc", "[--cd-text] [--album-title T] [--album-artist A] [--raw] FILE|PLAYLIST...  show the disc layout, cue sheet and CD-TEXT a burn would send", cli::runToc},
    {"burn", "[--simulate] [--speed N] [--normalize|--no-normalize] [--cd-text] [--album-title T] [--album-artist A] [--yes|--no] FILE|PLAYLIST...  burn the files as an audio CD", cli::runBurn},
    {"erase", "[--full]  erase the CD-RW in the recorder (quick unless --full), showing the elapsed time", cli::runErase},
    {"layout", "save OUT.m3u|OUT.m3u8|OUT.pls FILE...  save the files as a CD layout (playlist)", cli::runLayout},
    {"search", "FOLDER [--text T] [--in all|title|artist]  search a folder and its subfolders for MP3, FLAC, Ogg Vorbis, Opus and AIFF files", cli::runSearch},
    {"import", "[--reader N] [--list] [--tracks 1,3-5] [--secure] [--cddb|--musicbrainz [--match N]] [--out DIR]  name and extract the tracks of an audio CD", cli::runImport},
    {"play", "FILE... [--start SECONDS]  play the files through the sound server (n next, p previous, q stop)", cli::runPlay},
    {"", "", nullptr},
};

void printHelp()
{
    std::printf("Usage: sonatrix-cli [--config-dir DIR] COMMAND [ARGS...]\n\nCommands:\n");
    for (const auto& c : kCommands)
        if (c.run)
            std::printf("  %-10s %s\n", std::string(c.name).c_str(), std::string(c.usage).c_str());
}

// Takes the options that come before the command out of args. The
// configuration directory is handed on through the environment variable the
// directory rules read, so every command and library sees the same choice.
bool takeGlobalOptions(cli::Args& args)
{
    while (!args.empty()) {
        std::string dir;
        if (args[0] == "--config-dir") {
            if (args.size() < 2) {
                std::fprintf(stderr, "sonatrix-cli: --config-dir needs a directory\n");
                return false;
            }
            dir = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else if (args[0].rfind("--config-dir=", 0) == 0) {
            dir = args[0].substr(std::string_view("--config-dir=").size());
            args.erase(args.begin());
        } else {
            return true;
        }
        if (dir.empty()) {
            std::fprintf(stderr, "sonatrix-cli: --config-dir needs a directory\n");
            return false;
        }
        ::setenv(base::kConfigDirVariable, dir.c_str(), 1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    cli::Args args(argv + 1, argv + argc);
    if (!takeGlobalOptions(args))
        return 2;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp();
        return args.empty() ? 2 : 0;
    }
    for (const auto& c : kCommands)
        if (c.run && c.name == args[0])
            return c.run(cli::Args(args.begin() + 1, args.end()));
    std::fprintf(stderr, "sonatrix-cli: unknown command '%s' (see --help)\n", args[0].c_str());
    return 2;
}
