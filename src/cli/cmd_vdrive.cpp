// sonatrix-cli vdrive: inspect a configured virtual drive, put a blank or an
// image in it, open and close its tray, and tell where its last image went.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "base/text_util.h"
#include "cli/command_line.h"
#include "cli/command_start.h"
#include "cli/commands.h"
#include "vdrive/drive_config.h"
#include "vdrive/messages.h"
#include "vdrive/virtual_drive.h"

namespace cli {

namespace {

namespace msg = vdrive::msg;

// The words after "vdrive": the action (the sub-command), an optional drive
// name and, for insert, the medium; --config names another vdrive.ini.
struct VdriveOptions {
    // Unset means the vdrive.ini of the settings folder is used.
    std::optional<std::filesystem::path> configFile;
    // Set by the callback of whichever action sub-command the parse chose.
    std::string action;
    // All six action sub-commands collect their positional words into this one vector.
    std::vector<std::string> words;
};

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

int complain(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    return kExitFailed;
}

std::string mediumName(const base::TextLookup& texts, vdrive::MediumKind kind)
{
    // The medium names are consecutive texts starting at kMediumNames, indexed by the MediumKind
    // value.
    return texts.text(msg::kMediumNames + static_cast<int>(kind));
}

void show(const base::TextLookup& texts, const vdrive::VirtualDrive& drive)
{
    const auto& c = drive.config();
    auto s = drive.status();
    say(texts.format(msg::kCliDrive, c.name.c_str(), c.vendor.c_str(), c.product.c_str(), c.revision.c_str()));
    say(texts.text(c.writer ? msg::kCliWriterYes : msg::kCliReaderOnly));
    say(texts.format(msg::kCliMedium, mediumName(texts, s.medium).c_str()));
    say(texts.text(s.trayOpen ? msg::kCliTrayOpen : msg::kCliTrayClosed));
    // The disc image line appears only while an image is loaded.
    if (!s.image.empty())
        say(texts.format(msg::kCliDiscImage, s.image.string().c_str()));
    say(texts.format(msg::kCliImageFolder, c.imageFolder.string().c_str()));
}

int image(const base::TextLookup& texts, const vdrive::VirtualDrive& drive)
{
    auto s = drive.status();
    const char* name = drive.config().name.c_str();
    // When neither an image nor a report is known, one "no image yet" line is printed. When only a
    // report is known, that line is printed before the report.
    if (s.lastImage.empty() && s.lastReport.empty()) {
        say(texts.format(msg::kCliNoImageYet, name));
        return kExitDone;
    }
    if (!s.lastImage.empty())
        say(texts.format(msg::kCliLastImage, name, s.lastImage.string().c_str()));
    else
        say(texts.format(msg::kCliNoImageYet, name));
    if (!s.lastReport.empty())
        say(texts.format(msg::kCliLastReport, name, s.lastReport.string().c_str()));
    return kExitDone;
}

int insert(const base::TextLookup& texts, vdrive::VirtualDrive& drive, const std::string& what)
{
    auto kind = vdrive::parseMediumKind(what);
    // A word that parses as a blank medium kind inserts a blank. Any other word, including a kind
    // that is not blank, is tried as an image file.
    if (kind && vdrive::isBlankKind(*kind))
        drive.insertBlank(*kind);
    else if (auto error = drive.insertImage(what))
        return complain(vdrive::describeImageError(*error, texts));
    // The medium name is read back from the drive's status after the insertion.
    say(texts.format(msg::kCliInserted, drive.config().name.c_str(), mediumName(texts, drive.status().medium).c_str()));
    return kExitDone;
}

int runVdrive(const VdriveOptions& o, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    const std::string& action = o.action;
    // --config wins over the settings folder's vdrive.ini.
    auto file = o.configFile ? *o.configFile : application->paths().virtualDriveFile();
    vdrive::ConfigLoad load = vdrive::loadDriveConfigs(file);
    // A configuration that fails to load, or that defines no drive, ends with status 1.
    if (load.error)
        return complain(vdrive::describeConfigError(*load.error, texts));
    if (load.drives.empty())
        return complain(texts.format(msg::kCliNoDrives, file.string().c_str()));

    // The drive named by the first word when it is one, else the first drive.
    std::size_t next = 0;
    const vdrive::VirtualDriveConfig* chosen = &load.drives.front();
    if (!o.words.empty()) {
        const vdrive::VirtualDriveConfig* named = nullptr;
        // Drive names match without regard to case; if several drives match, the last one is used.
        for (const auto& d : load.drives)
            if (base::equalsIgnoreCase(d.name, o.words[0]))
                named = &d;
        // With insert and a single word, that word may be the medium. "insert cd-r" therefore
        // picks the first drive and inserts "cd-r", while "insert foo x" with no drive named foo
        // is an error.
        const bool mediumFollows = action == "insert" && o.words.size() == 1;
        if (named) {
            chosen = named;
            // next indexes the first word after the drive name.
            next = 1;
        } else if (!mediumFollows) {
            return complain(texts.format(msg::kCliUnknownDrive, o.words[0].c_str()));
        }
    }
    vdrive::VirtualDrive drive(*chosen);
    const char* name = chosen->name.c_str();

    if (action == "show") {
        show(texts, drive);
        return kExitDone;
    }
    if (action == "image")
        return image(texts, drive);
    if (action == "insert") {
        // "insert DRIVE" names the drive but no medium.
        if (next == o.words.size())
            return complain(texts.text(msg::kCliUsage));
        return insert(texts, drive, o.words[next]);
    }
    if (action == "eject") {
        drive.openTray();
        say(texts.format(msg::kCliEjected, name));
    } else if (action == "load") {
        drive.closeTray();
        say(texts.format(msg::kCliLoaded, name));
    } else {
        drive.removeMedium();
        say(texts.format(msg::kCliRemoved, name));
    }
    return kExitDone;
}

} // namespace

Command defineVdrive(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("vdrive", "a virtual drive of vdrive.ini: its medium, tray and images");
    // Exactly one action must be given, so action is always set when runVdrive runs.
    command.require_subcommand(1);
    command.footer("DRIVE is a drive's section name in vdrive.ini (default: the first drive).\n"
                   "Exit status: 0 done, 1 failed, 2 wrong command line.");
    auto options = std::make_shared<VdriveOptions>();
    command.add_option("--config", options->configFile, "another vdrive.ini (default: the one of the settings folder)")
        ->type_name("FILE");
    struct Action {
        const char* name;
        const char* description;
        const char* words;
        // leastWords and mostWords bound how many WORDS the action accepts: insert needs a medium,
        // and the others take at most a drive name.
        int leastWords;
        int mostWords;
    };
    constexpr Action kActions[] = {
        {"show", "the drive's model, medium and tray", "[DRIVE]", 0, 1},
        {"insert", "put a blank (cd-r, cd-rw) or a disc image (FILE.cue) in the drive", "[DRIVE] MEDIUM", 1, 2},
        {"eject", "open the tray", "[DRIVE]", 0, 1},
        {"load", "close the tray", "[DRIVE]", 0, 1},
        {"remove", "take the medium out", "[DRIVE]", 0, 1},
        {"image", "where the last disc image and its report went", "[DRIVE]", 0, 1},
    };
    for (const Action& action : kActions) {
        CLI::App& sub = *command.add_subcommand(action.name, action.description);
        sub.add_option("WORDS", options->words, action.words)->type_name("")->expected(action.leastWords, action.mostWords);
        // Each callback records which action the parse chose, for runVdrive to dispatch on.
        sub.callback([options, name = std::string(action.name)] { options->action = name; });
    }
    return {&command, [options](const StartOptions& start) { return runVdrive(*options, start); }};
}

} // namespace cli
