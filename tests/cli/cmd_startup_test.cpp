#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/cli_run.h"

// Every command starts the same way: the settings folder is checked first,
// and the first start chooses the recorder, whichever command comes first.
namespace {

using clitest::quoted;
using clitest::runCli;

bool machineHasOpticalDrive()
{
    for (int i = 0; i < 8; ++i)
        if (std::filesystem::exists("/dev/sr" + std::to_string(i)))
            return true;
    return false;
}

TEST(CliStartUp, AnUnusableSettingsFolderIsNamedAsSuch)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "not-a-folder", "x");
    std::filesystem::create_directory(dir / "read-only");
    ::chmod((dir / "read-only").c_str(), 0555);
    const struct {
        std::string folder;
        std::string reason;
    } folders[] = {
        {(dir / "not-a-folder").string(), "it is not a folder"},
        {(dir / "read-only").string(), "Permission denied"},
    };
    for (const auto& f : folders) {
        // Root may write anywhere.
        if (f.reason == "Permission denied" && ::geteuid() == 0)
            continue;
        for (const char* command : {"devices", "info x.wav", "vdrive show", "erase", "options set BurnSpeed 1"}) {
            SCOPED_TRACE(f.folder + " " + command);
            const clitest::CliRun run = runCli(dir, "--config-dir " + quoted(f.folder) + " " + command);
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("The settings folder " + f.folder + " cannot be used: " + f.reason + "."),
                      std::string::npos)
                << run.output;
            EXPECT_EQ(run.output.find("No CD-Writer"), std::string::npos) << run.output;
        }
    }
}

// SONATRIX_CONFIG_DIR names the settings folder when --config-dir does not;
// --config-dir wins over it.
TEST(CliStartUp, TheEnvironmentNamesTheFolderUnlessConfigDirDoes)
{
    testsupport::TempDir dir;
    const auto run = [&](const std::filesystem::path& fromEnvironment, const std::string& arguments) {
        const std::string command = "env SONATRIX_CONFIG_DIR=" + quoted(fromEnvironment.string()) + " "
            + quoted(SONATRIX_CLI_PATH) + " " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(dir / "env", "options"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "env" / "device.txt"));

    EXPECT_EQ(run(dir / "env-unused", "--config-dir " + quoted((dir / "option").string()) + " options"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "option" / "device.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "env-unused"));
}

// The ASPI manager is chosen (as the first start does without an optical
// writer) but no vdrive.ini exists yet: "vdrive" as the first command writes
// the default image recorder like every other drive command.
TEST(CliStartUp, VdriveAsTheFirstCommandWritesTheVirtualRecorder)
{
    testsupport::TempDir fresh;
    testsupport::writeFile(fresh / "sntx_setting.ini", "[Misc]\nUseASPIManager=1\n");
    const clitest::CliRun run = runCli(fresh, "vdrive show");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Virtual drive [Image Recorder]"), std::string::npos) << run.output;
}

// A user's very first command may put a disc image in the image recorder.
TEST(CliStartUp, AFirstVdriveInsertMakesTheFirstStartChoice)
{
    if (machineHasOpticalDrive())
        GTEST_SKIP() << "this machine has an optical drive: the first start would not choose the virtual recorder";
    testsupport::TempDir fresh;
    testsupport::writeFile(fresh / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    testsupport::writeFile(fresh / "disc.bin", std::string(300 * 2352, '\0'));
    const clitest::CliRun run = runCli(fresh, "vdrive insert " + quoted((fresh / "disc.cue").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("No optical writer found: using the virtual recorder"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[Image Recorder] now holds: an audio disc image"), std::string::npos) << run.output;
    EXPECT_NE(runCli(fresh, "vdrive show").output.find("Disc image: " + (fresh / "disc.cue").string()),
              std::string::npos);
}

} // namespace
