#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "cli/cli_run.h"
#include "support/wave_fixture.h"

// sonatrix-cli burn and the drive commands on a machine without an optical
// writer: the first start selects the virtual image recorder.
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

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t timesIn(const std::string& output, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

class CliBurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (machineHasOpticalDrive())
            GTEST_SKIP() << "this machine has an optical drive: the first start would not choose the virtual recorder";
        testsupport::writeWaveFile(dir / "One.wav", {44100, 2, 16, 4 * 44100});
        testsupport::writeWaveFile(dir / "Two.wav", {22050, 1, 16, 3 * 22050});
    }

    std::string files() const { return quoted((dir / "One.wav").string()) + " " + quoted((dir / "Two.wav").string()); }
    std::filesystem::path image(const char* extension) const
    {
        return dir / "images" / (std::string("Image_Recorder-001") + extension);
    }

    testsupport::TempDir dir;
};

TEST_F(CliBurn, FirstBurnWritesADiscImageWithItsCdText)
{
    const clitest::CliRun run = runCli(dir, "burn --yes --cd-text --album-title Demo --album-artist Band " + files());

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("No optical writer found: using the virtual recorder"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The audio CD is burned successfully!"), std::string::npos) << run.output;
    ASSERT_TRUE(std::filesystem::exists(image(".bin"))) << run.output;
    // 5 s and 4 s of CD audio (the byte lengths round up to whole seconds).
    EXPECT_EQ(std::filesystem::file_size(image(".bin")), (5u + 4u) * 176400u);
    const std::string cue = readText(image(".cue"));
    EXPECT_NE(cue.find("TITLE \"Demo\""), std::string::npos) << cue;
    EXPECT_NE(cue.find("PERFORMER \"Band\""), std::string::npos) << cue;
    EXPECT_NE(cue.find("TRACK 02 AUDIO"), std::string::npos) << cue;
    EXPECT_NE(cue.find("TITLE \"Two\""), std::string::npos) << cue;
}

TEST_F(CliBurn, SimulationLeavesNoImageAndFailuresEndWithStatusOne)
{
    const clitest::CliRun simulation = runCli(dir, "burn --yes --simulate " + files());
    EXPECT_EQ(simulation.status, 0) << simulation.output;
    EXPECT_NE(simulation.output.find("The test of burning audio CD is passed successfully."), std::string::npos) << simulation.output;
    EXPECT_FALSE(std::filesystem::exists(image(".bin")));

    const clitest::CliRun missing = runCli(dir, "burn --yes " + quoted((dir / "gone.wav").string()));
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("Can't open file"), std::string::npos) << missing.output;

    // The format question (a 22,050 Hz mono file) answered No at the flag:
    // the burn goes on with the file converted.
    const clitest::CliRun declined = runCli(dir, "burn --no " + files());
    EXPECT_EQ(declined.status, 0) << declined.output;
    EXPECT_NE(declined.output.find("Do you want to remove these tracks"), std::string::npos) << declined.output;

    EXPECT_EQ(runCli(dir, "burn").status, 2);
}

// 0 burned or erased; 1 for every other end, a question answered No
// included; the reason printed once. (130 for Ctrl-C: the test below.)
TEST_F(CliBurn, ExitStatusesTellWhetherTheDiscWasWrittenAndTheReasonIsPrintedOnce)
{
    using Prepare = std::function<void(const testsupport::TempDir&)>;
    const Prepare fresh = [](const testsupport::TempDir&) {};
    const auto vdrive = [](const std::string& arguments) {
        return [arguments](const testsupport::TempDir& config) { ASSERT_EQ(runCli(config, "vdrive " + arguments).status, 0); };
    };
    const Prepare writtenDisc = [&](const testsupport::TempDir& config) {
        testsupport::writeFile(config / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        testsupport::writeFile(config / "disc.bin", std::string(300 * 2352, '\0'));
        vdrive("insert " + quoted((config / "disc.cue").string()))(config);
    };
    const Prepare blockedImageFolder = [](const testsupport::TempDir& config) {
        testsupport::writeFile(config / "not-a-folder", "x");
        std::string ini = readText(config / "vdrive.ini");
        const std::size_t at = ini.find("image_folder = images");
        ASSERT_NE(at, std::string::npos) << ini;
        ini.replace(at, 21, "image_folder = " + (config / "not-a-folder").string());
        testsupport::writeFile(config / "vdrive.ini", ini);
    };
    const std::string one = quoted((dir / "One.wav").string());
    const struct {
        const char* name;
        Prepare prepare;
        std::string command;
        int status;
        const char* reason;
    } cases[] = {
        {"burned", fresh, "burn --yes " + one, 0, "The audio CD is burned successfully!"},
        {"no medium", vdrive("remove"), "burn --yes " + one, 1, "The CD-ROM is not ready."},
        {"a written disc", writtenDisc, "burn --yes " + one, 1, "Please insert a blank CDR."},
        {"simulation declined", fresh, "burn --no --simulate " + one, 1, "Simulation is selected"},
        {"refused while writing", blockedImageFolder, "burn --yes " + one, 1, "Error while setting cue sheet."},
        {"erase of a CD-R", fresh, "erase", 1, "The recorder refused to erase the disc."},
        {"erase of a CD-RW", vdrive("insert cd-rw"), "erase", 0, "The CD-RW is erased."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir config;
        ASSERT_EQ(runCli(config, "devices").status, 0); // the first start writes the image recorder
        c.prepare(config);
        const clitest::CliRun run = runCli(config, c.command);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(timesIn(run.output, c.reason), 1u) << run.output;
    }
}

// A CD-RW that stays busy after the BLANK: the first Ctrl-C cancels the
// erase, which ends with status 130.
TEST_F(CliBurn, CtrlCWhileErasingCancelsTheEraseWithStatus130)
{
    ASSERT_EQ(runCli(dir, "vdrive insert cd-rw").status, 0);
    testsupport::writeFile(dir / "vdrive.ini", readText(dir / "vdrive.ini") + "busy_after_blank = 100000\n");

    clitest::CliProcess erase(dir, "erase");
    ASSERT_TRUE(erase.waitForOutput("Elapsed time: 00:00 min", 60000)) << erase.output();
    erase.signal(SIGINT);
    EXPECT_EQ(erase.finish(), 130) << erase.output();
    EXPECT_EQ(timesIn(erase.output(), "Erasing was cancelled."), 1u) << erase.output();
}

// --verify reads the written image back before the tray opens; a block the
// recorder recorded wrong ends with status 1 and the track named once; a
// simulation cannot be verified (status 2).
TEST_F(CliBurn, VerifyReadsTheDiscBackAndAMarginalBlockEndsWithStatusOne)
{
    const clitest::CliRun simulated = runCli(dir, "burn --yes --simulate --verify " + files());
    EXPECT_EQ(simulated.status, 2) << simulated.output;
    EXPECT_NE(simulated.output.find("--verify cannot be used with --simulate"), std::string::npos) << simulated.output;

    const clitest::CliRun verified = runCli(dir, "burn --yes --verify " + files());
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_NE(verified.output.find("The audio CD is burned successfully!"), std::string::npos) << verified.output;
    EXPECT_NE(verified.output.find("Verified: 2 tracks identical to their sources (offset +0 samples)"),
              std::string::npos)
        << verified.output;
    EXPECT_TRUE(std::filesystem::exists(image(".bin"))) << verified.output;

    testsupport::TempDir config;
    ASSERT_EQ(runCli(config, "devices").status, 0); // the first start writes the image recorder
    std::string ini = readText(config / "vdrive.ini");
    ini += "corrupt_write_lba = 100 always\n";
    testsupport::writeFile(config / "vdrive.ini", ini);
    const clitest::CliRun marginal = runCli(config, "burn --yes --verify " + quoted((dir / "One.wav").string()));
    EXPECT_EQ(marginal.status, 1) << marginal.output;
    EXPECT_EQ(timesIn(marginal.output, "Verify failed: track 1 differs from its source at 00:01.25 (25 differing samples)."),
              1u)
        << marginal.output;
    EXPECT_EQ(marginal.output.find("Verified:"), std::string::npos) << marginal.output;
}

// --resampler and --normalize-loudness choose for one burn what the burn
// dialog's lists choose: the 22,050 Hz track comes out of the other
// converter (the 44,100 Hz one is copied as it is), album loudness gives both
// tracks one gain, and the settings keep their own values.
TEST_F(CliBurn, ResamplerAndLoudnessOptionsChooseForOneBurn)
{
    testsupport::TempDir linear;
    testsupport::TempDir soxr;
    ASSERT_EQ(runCli(linear, "burn --yes --resampler linear " + files()).status, 0);
    const clitest::CliRun converted = runCli(soxr, "burn --yes --resampler soxr " + files());
    ASSERT_EQ(converted.status, 0) << converted.output;
    const auto bin = [](const testsupport::TempDir& config) {
        return readText(config / "images" / "Image_Recorder-001.bin");
    };
    const std::string a = bin(linear);
    const std::string b = bin(soxr);
    ASSERT_EQ(a.size(), (5u + 4u) * 176400u);
    ASSERT_EQ(b.size(), a.size());
    EXPECT_TRUE(a.substr(0, 5 * 176400) == b.substr(0, 5 * 176400));
    EXPECT_FALSE(a.substr(5 * 176400) == b.substr(5 * 176400));

    const clitest::CliRun album = runCli(dir, "burn --yes --normalize-loudness album " + files());
    ASSERT_EQ(album.status, 0) << album.output;
    const auto gainOf = [&](const std::string& track) {
        const std::size_t line = album.output.find(track + ": ");
        const std::size_t gain = album.output.find(", gain ", line);
        return line == std::string::npos || gain == std::string::npos
                   ? std::string()
                   : album.output.substr(gain, album.output.find(" dB", gain) - gain);
    };
    EXPECT_FALSE(gainOf("Track 1").empty()) << album.output;
    EXPECT_EQ(gainOf("Track 1"), gainOf("Track 2")) << album.output;

    const std::string settings = runCli(soxr, "options show").output;
    EXPECT_NE(settings.find("GENERAL.Resampler = linear"), std::string::npos) << settings;
    EXPECT_NE(settings.find("GENERAL.NormalizeMode = 0"), std::string::npos) << settings;
}

TEST_F(CliBurn, CtrlCCancelsTheBurnEjectsAndEndsWith130)
{
    // The first run writes the virtual recorder; then it runs at 1x, so that
    // 20 seconds of audio outlast its 2 MB buffer.
    ASSERT_EQ(runCli(dir, "devices").status, 0);
    const std::filesystem::path drives = dir / "vdrive.ini";
    std::string ini = readText(drives);
    const std::size_t speed = ini.find("speed = 0");
    ASSERT_NE(speed, std::string::npos) << ini;
    ini.replace(speed, 9, "speed = 1");
    testsupport::writeFile(drives, ini);
    testsupport::writeWaveFile(dir / "Long.wav", {44100, 2, 16, 20 * 44100});

    clitest::CliProcess burn(dir, "burn --yes --no-normalize " + quoted((dir / "Long.wav").string()));
    ASSERT_TRUE(burn.waitForOutput("Burning track data", 60000)) << burn.output();
    burn.signal(SIGINT);
    EXPECT_EQ(burn.finish(), 130) << burn.output();
    EXPECT_NE(burn.output().find("The burn was cancelled."), std::string::npos) << burn.output();
    EXPECT_FALSE(std::filesystem::exists(image(".bin")));
    // A cancel while writing ends the session before the lead-out so that
    // the tray can open: the recorder's report of the abandoned session says so.
    const std::string report = readText(image(".report"));
    EXPECT_NE(report.find("outcome = abandoned"), std::string::npos) << report;
    EXPECT_NE(report.find("the host ended the session before the lead-out"), std::string::npos) << report;
}

TEST_F(CliBurn, DriveCommandsSeeTheVirtualRecorderFromTheFirstStart)
{
    const clitest::CliRun devices = runCli(dir, "devices");
    EXPECT_EQ(devices.status, 0) << devices.output;
    EXPECT_NE(devices.output.find("ASPI manager"), std::string::npos) << devices.output;
    EXPECT_NE(devices.output.find("VIRTUAL CD-RW"), std::string::npos) << devices.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "device.txt"));
}

} // namespace
