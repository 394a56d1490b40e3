#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/cli_run.h"
#include "support/audio_tools.h"
#include "support/wave_fixture.h"

// Cue albums burned through sonatrix-cli to the virtual image recorder: the
// image's .bin holds the source audio byte for byte, with the generated
// silence where the sheet asks for it, and its .cue the sheet's indexes and
// codes.
namespace {

using clitest::quoted;
using clitest::runCli;

constexpr std::size_t kFrame = 2352;

bool machineHasOpticalDrive()
{
    for (int i = 0; i < 8; ++i)
        if (std::filesystem::exists("/dev/sr" + std::to_string(i)))
            return true;
    return false;
}

std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string silence(std::size_t frames) { return std::string(frames * kFrame, '\0'); }
std::string padded(std::string bytes)
{
    bytes.resize((bytes.size() + kFrame - 1) / kFrame * kFrame, '\0');
    return bytes;
}
std::string swappedPairs(std::string bytes)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// The lines of the image's cue in order, each found after the one before.
void expectLinesInOrder(const std::string& cue, std::initializer_list<std::string> lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = cue.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << cue;
        at = found + line.size();
    }
}

class CliCueBurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (machineHasOpticalDrive())
            GTEST_SKIP() << "this machine has an optical drive: the first start would not choose the virtual recorder";
    }

    std::filesystem::path image(const char* extension) const
    {
        return dir / "images" / (std::string("Image_Recorder-001") + extension);
    }

    testsupport::TempDir dir;
};

// One FLAC file for the album: INDEX 00 audio of the file burned as track 2's
// pre-gap, PREGAP silence before track 3, the catalog, an ISRC and CD-TEXT.
TEST_F(CliCueBurn, SingleFlacAlbumBurnsAsItsSheetByteForByte)
{
    if (!testsupport::haveTool("flac"))
        GTEST_SKIP() << "flac is not installed";
    const testsupport::WaveSpec spec{44100, 2, 16, 1500 * 588 + 100};
    testsupport::writeWaveFile(dir / "album.wav", spec);
    ASSERT_TRUE(testsupport::encodeWave(dir / "album.wav", dir / "album.flac"));
    testsupport::writeFile(dir / "album.cue",
                           "\xEF\xBB\xBFREM GENRE Test\r\n"
                           "CATALOG 0123456789012\r\n"
                           "PERFORMER \"Band\"\r\n"
                           "TITLE \"Album\"\r\n"
                           "FILE \"album.flac\" WAVE\r\n"
                           "  TRACK 01 AUDIO\r\n"
                           "    TITLE \"One\"\r\n"
                           "    INDEX 01 00:00:00\r\n"
                           "  TRACK 02 AUDIO\r\n"
                           "    TITLE \"Two\"\r\n"
                           "    ISRC USABC9912345\r\n"
                           "    INDEX 00 00:05:25\r\n"
                           "    INDEX 01 00:06:25\r\n"
                           "  TRACK 03 AUDIO\r\n"
                           "    TITLE \"Three\"\r\n"
                           "    PREGAP 00:01:00\r\n"
                           "    INDEX 01 00:13:25\r\n");

    const clitest::CliRun run = runCli(dir, "burn --yes --no-normalize --cd-text " + quoted((dir / "album.cue").string()));

    ASSERT_EQ(run.status, 0) << run.output;
    const std::string source = testsupport::patternBytes(spec, 0, spec.frames);
    const std::string expected = source.substr(0, 1000 * kFrame) + silence(75) + padded(source.substr(1000 * kFrame));
    const std::string bin = readBytes(image(".bin"));
    ASSERT_EQ(bin.size(), expected.size());
    EXPECT_TRUE(bin == expected) << "the image's audio differs from the source";
    expectLinesInOrder(readBytes(image(".cue")),
                       {"CATALOG 0123456789012", "PERFORMER \"Band\"", "TITLE \"Album\"", "TRACK 01 AUDIO",
                        "TITLE \"One\"", "INDEX 01 00:00:00", "TRACK 02 AUDIO", "ISRC USABC9912345", "TITLE \"Two\"",
                        "INDEX 00 00:05:25", "INDEX 01 00:06:25", "TRACK 03 AUDIO", "TITLE \"Three\"",
                        "INDEX 00 00:13:25", "INDEX 01 00:14:25"});
}

// One file per track, through the raw writer: a WAVE file that ends inside
// a frame, a little-endian BINARY file with a pre-gap of its own and a
// POSTGAP, a big-endian MOTOROLA file.
TEST_F(CliCueBurn, FilePerTrackAlbumThroughTheRawWriter)
{
    ASSERT_EQ(runCli(dir, "options set driver 2").status, 0);
    const testsupport::WaveSpec one{44100, 2, 16, 200 * 588 + 300};
    testsupport::writeWaveFile(dir / "one.wav", one);
    const std::string two = testsupport::patternBytes({44100, 2, 16, 300 * 588}, 5000, 300 * 588);
    const std::string three = testsupport::patternBytes({44100, 2, 16, 150 * 588}, 9000, 150 * 588);
    testsupport::writeFile(dir / "two.bin", two);
    testsupport::writeFile(dir / "three.raw", swappedPairs(three));
    testsupport::writeFile(dir / "album.cue", "FILE \"one.wav\" WAVE\n"
                                              "  TRACK 01 AUDIO\n"
                                              "    INDEX 01 00:00:00\n"
                                              "FILE \"two.bin\" BINARY\n"
                                              "  TRACK 02 AUDIO\n"
                                              "    ISRC GBXYZ0100001\n"
                                              "    INDEX 00 00:00:00\n"
                                              "    INDEX 01 00:01:00\n"
                                              "    POSTGAP 00:00:30\n"
                                              "FILE \"three.raw\" MOTOROLA\n"
                                              "  TRACK 03 AUDIO\n"
                                              "    INDEX 01 00:00:00\n");

    const clitest::CliRun run = runCli(dir, "burn --yes --no-normalize " + quoted((dir / "album.cue").string()));

    ASSERT_EQ(run.status, 0) << run.output;
    const std::string expected =
        padded(testsupport::patternBytes(one, 0, one.frames)) + two + silence(30) + three;
    const std::string bin = readBytes(image(".bin"));
    ASSERT_EQ(bin.size(), expected.size());
    EXPECT_TRUE(bin == expected) << "the image's audio differs from the sources";
    // Track 2 starts at frame 201; its index 1 75 frames later; track 3 at 201 + 330.
    expectLinesInOrder(readBytes(image(".cue")), {"TRACK 02 AUDIO", "ISRC GBXYZ0100001", "INDEX 00 00:02:51",
                                                  "INDEX 01 00:03:51", "TRACK 03 AUDIO", "INDEX 01 00:07:06"});
}

TEST_F(CliCueBurn, SheetsThatCannotBeBurnedAreRefusedWithTheirReason)
{
    testsupport::writeFile(dir / "audio.bin", silence(100));
    const struct {
        const char* name;
        std::string sheet;
        const char* reason;
    } cases[] = {
        {"a data track", "FILE \"audio.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
         "is a data track"},
        {"an index beyond the file", "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n",
         "does not lie within its file"},
        {"a missing file", "FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", "Can't open file"},
        {"not a cue sheet", "this is no cue sheet\n", "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir / "bad.cue", c.sheet);
        const clitest::CliRun run = runCli(dir, "toc " + quoted((dir / "bad.cue").string()));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

// Exact lengths: a track is its audio rounded up to the next whole frame.
TEST_F(CliCueBurn, ExactLengthsRoundTracksUpToWholeFramesOnly)
{
    const testsupport::WaveSpec spec{44100, 2, 16, 4 * 44100 + 100};
    testsupport::writeWaveFile(dir / "a.wav", spec);
    testsupport::writeWaveFile(dir / "b.wav", spec);
    const std::string files = quoted((dir / "a.wav").string()) + " " + quoted((dir / "b.wav").string());

    const clitest::CliRun toc = runCli(dir, "toc --exact-lengths " + files);
    EXPECT_EQ(toc.status, 0) << toc.output;
    EXPECT_NE(toc.output.find("total length 00:08:02 (602 frames)"), std::string::npos) << toc.output;

    const clitest::CliRun run = runCli(dir, "burn --yes --no-normalize --exact-lengths " + files);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string track = padded(testsupport::patternBytes(spec, 0, spec.frames));
    EXPECT_TRUE(readBytes(image(".bin")) == track + track);
}

// Normalisation of a raw cue album: the peak scan and the loudness pre-pass
// read each track as the part of its file it is.
TEST_F(CliCueBurn, NormalisationScansCueTracksAsPartsOfTheirFiles)
{
    const std::string loud = testsupport::patternBytes({44100, 2, 16, 200 * 588}, 0, 200 * 588);
    testsupport::writeFile(dir / "album.bin", loud + silence(100));
    testsupport::writeFile(dir / "album.cue", "FILE \"album.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    INDEX 01 00:02:50\n");
    const std::string cue = quoted((dir / "album.cue").string());
    const clitest::CliRun peaks = runCli(dir, "burn --yes --normalize " + cue);
    EXPECT_EQ(peaks.status, 0) << peaks.output;

    const clitest::CliRun loudness = runCli(dir, "burn --yes --normalize-loudness track " + cue);
    EXPECT_EQ(loudness.status, 0) << loudness.output;
    EXPECT_NE(loudness.output.find("Track 1: "), std::string::npos) << loudness.output;
    EXPECT_NE(loudness.output.find(" LUFS, true peak "), std::string::npos) << loudness.output;
    // The silent track is left as it is.
    EXPECT_NE(loudness.output.find("Track 2: -70.0 LUFS, true peak -100.0 dBTP, gain +0.0 dB"), std::string::npos)
        << loudness.output;
}

} // namespace
