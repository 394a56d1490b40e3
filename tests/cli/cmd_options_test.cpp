/*
 * Checks the options command through sonatrix-cli. Each test first writes sntx_setting.ini in a
 * temporary settings folder, then either compares printed lines, including the padded limit notes,
 * or compares the file after a set. A setting's name may be given without its section and in any
 * case. The file keeps its other lines when a value is saved, and every refusal leaves it byte for
 * byte as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"

// sonatrix-cli options: the settings printed, one set within its limits and
// saved, a refused value never stored.
namespace {

using clitest::quoted;
using clitest::runCli;

TEST(CliOptions, PrintsEverySettingWithItsLimits)
{
    testsupport::TempDir dir;
    // RetryTimes is stored as 0 but printed as 5 and marked read only. Window.x and Player.x are
    // absent from the file and print 0 and 500.
    testsupport::writeFile(dir / "sntx_setting.ini", "[GENERAL]\nBurnSpeed=3\n[MISC]\nRetryTimes=0\nAlbumArtist=Band\n");
    // "options" alone and "options show" must print the same lines.
    for (const char* command : {"options", "options show"}) {
        SCOPED_TRACE(command);
        const clitest::CliRun run = runCli(dir, command);
        EXPECT_EQ(run.status, 0) << run.output;
        for (const char* line : {"GENERAL.BurnSpeed = 3                   # 0 to 5\n",
                                 "MISC.RetryTimes = 5                     # read only\n",
                                 "MISC.AlbumArtist = Band\n", "Window.x = 0\n", "Player.x = 500\n"})
            EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
}

TEST(CliOptions, SetStoresAValueWithinItsLimitsAndRefusesOthers)
{
    testsupport::TempDir dir;
    testsupport::TempDir other;
    // The comment line must survive the rewrite of the file.
    testsupport::writeFile(dir / "sntx_setting.ini", "; mine\n[GENERAL]\nBurnSpeed=3\n");

    // "burnspeed" without its section or capitals resolves to GENERAL.BurnSpeed.
    const clitest::CliRun set = runCli(dir, "options set burnspeed 5");
    EXPECT_EQ(set.status, 0) << set.output;
    EXPECT_NE(set.output.find("GENERAL.BurnSpeed = 5"), std::string::npos) << set.output;
    const std::string saved = testsupport::readFile(dir / "sntx_setting.ini");
    EXPECT_NE(saved.find("BurnSpeed=5\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("; mine\n"), std::string::npos) << saved;

    // A negative value follows "--"; --config-dir may follow the command.
    EXPECT_EQ(runCli(dir, "options set --config-dir " + quoted(other.path().string()) + " -- Player.y -20").status, 0);
    // The value lands only in the folder named by --config-dir, stored under the key y.
    EXPECT_NE(testsupport::readFile(other / "sntx_setting.ini").find("y=-20"), std::string::npos);

    // Each row pairs the arguments with the start of the message expected in the output. "x" is
    // ambiguous because both Window.x and Player.x exist.
    const struct {
        const char* arguments;
        const char* refusal;
    } refused[] = {
        {"BurnSpeed 6", "sonatrix-cli options set: GENERAL.BurnSpeed takes a whole number from 0 to 5."},
        {"x 1", "sonatrix-cli options set: x names more than one setting"},
        {"Nope 1", "sonatrix-cli options set: There is no setting Nope."},
        {"RetryTimes 3", "sonatrix-cli options set: The setting MISC.RetryTimes is read only."},
        {"replaceStr1 /", "sonatrix-cli options set: GENERAL.replaceStr1 must not hold any of the characters"},
        {"minRatio 100", "sonatrix-cli options set: The lowest normalisation level (GENERAL.minRatio, 100) must "
                         "not be above the highest (GENERAL.maxRatio, 99)."},
    };
    // minRatio 100 is refused only because it would exceed the maxRatio of 99, not because 100 is
    // out of range.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.arguments);
        const clitest::CliRun run = runCli(dir, std::string("options set ") + r.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(r.refusal), std::string::npos) << run.output;
    }
    // After six refusals the file still equals the content saved by the one accepted set.
    EXPECT_EQ(testsupport::readFile(dir / "sntx_setting.ini"), saved);
}

} // namespace
