#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"

// Every command starts the same way: the settings folder is checked first,
// and the first start chooses the recorder, whichever command comes first.
namespace {

using clitest::runCli;

TEST(CliStartUp, ASettingsFolderThatIsAFileIsNamedAsSuch)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "not-a-folder", "x");
    for (const char* command : {"devices", "info x.wav", "vdrive show", "erase"}) {
        SCOPED_TRACE(command);
        const clitest::CliRun run =
            runCli(dir, "--config-dir " + clitest::quoted((dir / "not-a-folder").string()) + " " + command);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("The settings folder " + (dir / "not-a-folder").string() +
                                  " cannot be used: it is not a folder."),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("No CD-Writer"), std::string::npos) << run.output;
    }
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

} // namespace
