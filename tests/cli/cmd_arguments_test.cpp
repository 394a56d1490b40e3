#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"
#include "support/wave_fixture.h"

// The command line itself: every command's help, the version, the errors
// that name what is wrong, and "--" before file names.
namespace {

using clitest::quoted;
using clitest::runCli;

TEST(CliArguments, EveryCommandHasItsOwnHelp)
{
    testsupport::TempDir dir;
    for (const std::string command :
         {"info", "decode", "devices", "read-toc", "eject", "vdrive", "vdrive show", "vdrive insert", "toc", "burn",
          "erase", "layout", "layout save", "search", "import", "play", "options", "options set"}) {
        SCOPED_TRACE(command);
        const clitest::CliRun run = runCli(dir, command + " --help");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Usage: sonatrix-cli " + command + " "), std::string::npos) << run.output;
    }

    const clitest::CliRun program = runCli(dir, "--help");
    EXPECT_EQ(program.status, 0);
    for (const char* line : {"Usage: sonatrix-cli [OPTIONS] SUBCOMMAND", "  burn ", "  options ",
                             "--config-dir DIR", "2 wrong command line, 130 interrupted by Ctrl-C."})
        EXPECT_NE(program.output.find(line), std::string::npos) << line << program.output;
    const clitest::CliRun burn = runCli(dir, "burn --help");
    EXPECT_NE(burn.output.find("Exit status: 0 burned (or the simulation passed), 1 not burned (any failure, no or "
                               "wrong medium,\na question answered No or Cancel, a verify that failed)"),
              std::string::npos)
        << burn.output;

    const clitest::CliRun version = runCli(dir, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "sonatrix-cli 0.1.0\n");
}

TEST(CliArguments, WrongCommandLinesNameTheirFaultAndEndWithStatusTwo)
{
    testsupport::TempDir dir;
    const struct {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"", "sonatrix-cli: A subcommand is required"},
        {"nosuch a.wav", "sonatrix-cli: unknown command 'nosuch'"},
        {"vdrive shwo", "sonatrix-cli vdrive: unknown command 'shwo'"},
        {"burn --loud a.wav", "sonatrix-cli burn: The following argument was not expected: --loud"},
        {"burn --speed", "sonatrix-cli burn: --speed: 1 required N missing"},
        {"burn --yes --no a.wav", "sonatrix-cli burn: --yes excludes --no"},
        {"burn", "sonatrix-cli burn: FILE is required"},
        {"info", "sonatrix-cli info: FILE is required"},
        {"decode a.wav", "sonatrix-cli decode: OUT is required"},
        {"read-toc --reader x", "sonatrix-cli read-toc: --reader"},
        {"search . --in album", "sonatrix-cli search: --in: album not in {all,title,artist}"},
        {"play --start 90000 a.wav", "sonatrix-cli play: --start"},
        {"play --null-sink=fast a.wav", "sonatrix-cli play: --null-sink: fast not in {realtime,instant}"},
        {"import --match 2", "sonatrix-cli import: --match needs --cddb or --musicbrainz"},
        {"import --list --secure", "sonatrix-cli import: --list excludes --secure"},
        {"layout save mix.txt a.wav", "sonatrix-cli layout save: OUT: 'mix.txt' is not an .m3u, .m3u8, .pls or .cue file"},
        {"options set BurnSpeed", "sonatrix-cli options set: VALUE is required"},
        {"erase --quick --full", "sonatrix-cli erase: --full excludes --quick"},
        {"devices extra", "sonatrix-cli devices: The following argument was not expected: extra"},
        {"info a.wav --config-dir", "--config-dir: 1 required DIR missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const clitest::CliRun run = runCli(dir, c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
    }
}

// A file whose name starts with a dash follows "--", in every command that takes files.
TEST(CliArguments, DoubleDashEndsTheOptions)
{
    testsupport::TempDir dir;
    testsupport::writeWaveFile(dir / "-loud.wav", {44100, 2, 16, 44100});
    const std::string file = quoted((dir / "-loud.wav").string());
    for (const std::string command : {"info -- ", "toc -- ", "toc --cd-text -- ", "layout save -- "}) {
        SCOPED_TRACE(command);
        const std::string arguments = command == "layout save -- "
            ? command + quoted((dir / "-mix.m3u").string()) + " " + file
            : command + file;
        const clitest::CliRun run = runCli(dir, arguments);
        EXPECT_EQ(run.status, 0) << run.output;
    }
    EXPECT_NE(testsupport::readFile(dir / "-mix.m3u").find((dir / "-loud.wav").string()), std::string::npos);
}

} // namespace
