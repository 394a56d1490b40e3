/*
 * Runs the sonatrix-cli info and decode commands end to end on files made in a temporary folder,
 * then searches the captured output for exact lines and checks the exit status. Each test writes
 * its input with the testsupport helpers and hands the folder to runCli, which appears to run the
 * program there. The lengths reported come out in whole seconds of CD audio, at 176400 bytes per
 * second: one more second than the whole seconds the file holds. The tests also cover bad input, a
 * language file named in the settings, FLAC, and 24-bit wave audio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "cli/cli_run.h"
#include "support/audio_tools.h"
#include "support/wave_fixture.h"

namespace {

using clitest::quoted;
using clitest::runCli;
using clitest::CliRun;

TEST(CliInfo, ReportsTheTrackOfAWaveFile)
{
    testsupport::TempDir dir;
    // 441000 frames at 44100 Hz is exactly 10 seconds of 16-bit stereo, which is 1764000 bytes of
    // audio.
    testsupport::writeWaveFile(dir / "Ten Seconds.wav", {44100, 2, 16, 441000});

    CliRun run = runCli(dir, "info " + quoted((dir / "Ten Seconds.wav").string()));

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("title:       Ten Seconds\n"), std::string::npos) << run.output;
    // 1940400 is 11 × 176400, so the 10-second file is counted as 11 whole seconds, which matches
    // the length line below.
    EXPECT_NE(run.output.find("byte length: 1940400\n"), std::string::npos);
    EXPECT_NE(run.output.find("length:      00:11\n"), std::string::npos);
    EXPECT_NE(run.output.find("file type:   2 (WAVE)\n"), std::string::npos);
    EXPECT_NE(run.output.find("stereo:      1\n"), std::string::npos);
    EXPECT_NE(run.output.find("sample rate: 44100\n"), std::string::npos);
    EXPECT_NE(run.output.find("format:      44100hz, 16 Bits,  Stereo\n"), std::string::npos);
}

TEST(CliInfo, BadFilesGiveTheirMessageAndStatusOne)
{
    testsupport::TempDir dir;
    // The good file comes first, so its format line shows that the program carries on and reports
    // files that follow a bad one.
    testsupport::writeWaveFile(dir / "good.wav", {22050, 1, 16, 100});
    // Only the first 30 bytes of a full wave file are kept, which cuts the file off inside its
    // 44-byte header.
    testsupport::writeFile(dir / "cut.wav", testsupport::waveFileBytes({44100, 2, 16, 100}).substr(0, 30));
    // The fifth field sets the wave format tag to 0x0011, and the message expected below names
    // that tag as IMA ADPCM.
    testsupport::writeWaveFile(dir / "adpcm.wav", {44100, 2, 16, 100, 0x0011});
    testsupport::writeFile(dir / "notes.txt", "text");

    CliRun run = runCli(dir, "info " + quoted((dir / "good.wav").string()) + " " + quoted((dir / "cut.wav").string()) + " "
                              + quoted((dir / "adpcm.wav").string()) + " " + quoted((dir / "missing.wav").string())
                              + " " + quoted((dir / "notes.txt").string()));

    // Status 1 is expected because four of the five files fail, yet the good file's format is
    // still printed.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("format:      22050hz, 16 Bits,  Single channel\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Read file " + (dir / "cut.wav").string() + " error.\n"), std::string::npos);
    EXPECT_NE(run.output.find("Wave file " + (dir / "adpcm.wav").string() + " holds IMA ADPCM audio, which cannot be burned."),
              std::string::npos);
    EXPECT_NE(run.output.find("Can't open file " + (dir / "missing.wav").string() + ".\n"), std::string::npos);
    EXPECT_NE(run.output.find("File format of file " + (dir / "notes.txt").string() + " is not supported.\n"),
              std::string::npos);
}

TEST(CliInfo, MessagesComeFromTheLanguageInTheConfigurationDirectory)
{
    testsupport::TempDir dir;
    // The backslash-n is written as two characters in the ini file; the expected output ends in a
    // real newline, so the program must turn the escape into one.
    testsupport::writeFile(dir / "lang_tst.ini", "[STRINGS]\n119=Kann %s nicht oeffnen\\n\n");
    // The settings file names the language file by its full path in MISC.Language. Key 119
    // replaces the "Can't open file" message that the previous test expects.
    testsupport::writeFile(dir / "sntx_setting.ini", "[MISC]\nLanguage=" + (dir / "lang_tst.ini").string() + "\n");

    CliRun run = runCli(dir, "info " + quoted((dir / "none.wav").string()));

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Kann " + (dir / "none.wav").string() + " nicht oeffnen\n"), std::string::npos)
        << run.output;
}

TEST(CliInfo, FlacFilesAreInspectedAndDecodedByTheirType)
{
    if (!testsupport::haveSoundFileTools())
        GTEST_SKIP() << "flac makes the source";
    testsupport::TempDir dir;
    // 44100 + 500 frames is one second and 500 frames, so the length is rounded up to 2 whole
    // seconds.
    const testsupport::WaveSpec spec{44100, 2, 16, 44100 + 500};
    const auto samples = testsupport::musicSamples(spec);
    testsupport::writeWaveSamples(dir / "source.wav", spec, samples);
    // The three strings become the title, artist and album tags; title and artist are checked in
    // the info output.
    ASSERT_TRUE(testsupport::encodeWave(dir / "source.wav", dir / "song.flac", {"Song", "Band", "Album"}));

    CliRun info = runCli(dir, "info " + quoted((dir / "song.flac").string()));
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("title:       Song\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("artist:      Band\n"), std::string::npos);
    // 352800 is 2 × 176400, two whole seconds of CD audio for about 1.01 seconds of FLAC.
    EXPECT_NE(info.output.find("byte length: 352800\n"), std::string::npos);
    EXPECT_NE(info.output.find("file type:   3 (FLAC)\n"), std::string::npos);
    EXPECT_NE(info.output.find("format:      FLAC 16 bit 44100Hz Stereo\n"), std::string::npos);

    CliRun decode = runCli(dir, "decode " + quoted((dir / "song.flac").string()) + " " + quoted((dir / "out.wav").string()));
    EXPECT_EQ(decode.status, 0) << decode.output;
    const auto decoded = testsupport::soxSamples(dir / "out.wav");
    ASSERT_TRUE(decoded);
    // 2 × 88200 = 176400 16-bit values, two seconds of stereo at 44100 Hz. The decode fills out
    // the same whole seconds that info reports.
    ASSERT_EQ(decoded->size(), 2u * 88200);
    // The FLAC round trip is lossless, so the first 2 × 44600 = 89200 values must equal the source
    // exactly.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), decoded->begin()));
    // The remaining 176400 − 89200 = 87200 values are the zero padding up to the second boundary.
    EXPECT_TRUE(std::all_of(decoded->begin() + static_cast<long>(samples.size()), decoded->end(),
                            [](std::int16_t s) { return s == 0; }));
}

TEST(CliInfo, A24BitWaveIsInspectedAndDecodedWithTheDither)
{
    testsupport::TempDir dir;
    const testsupport::WaveSpec spec{48000, 2, 24, 48000 + 700};
    const auto samples = testsupport::musicSamples(spec);
    testsupport::writeWaveSamples(dir / "hires.wav", spec, samples);

    CliRun info = runCli(dir, "info " + quoted((dir / "hires.wav").string()));
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("title:       hires\n"), std::string::npos) << info.output;
    // The 24-bit, 48 kHz source of about 1.015 seconds is still reported as 2 seconds of 44100 Hz
    // 16-bit CD bytes.
    EXPECT_NE(info.output.find("byte length: 352800\n"), std::string::npos);
    EXPECT_NE(info.output.find("file type:   2 (WAVE)\n"), std::string::npos);
    EXPECT_NE(info.output.find("sample rate: 48000\n"), std::string::npos);
    EXPECT_NE(info.output.find("format:      WAVE 24 bit 48000Hz Stereo\n"), std::string::npos);

    // The decoded blocks, against the same audio rounded to 16 bits and
    // decoded the same way: one step of dither at most.
    std::vector<std::int32_t> rounded;
    // Dividing by 256 drops 8 bits with rounding; for example, 1000 / 256 = 3.906 gives 4.
    for (const std::int32_t s : samples)
        rounded.push_back(static_cast<std::int32_t>(std::lround(s / 256.0)));
    // The rounded audio is written as a 16-bit file with the same frame count, so both decodes go
    // through the same conversion to 44100 Hz.
    testsupport::writeWaveSamples(dir / "rounded.wav", {48000, 2, 16, spec.frames}, rounded);
    CliRun decode = runCli(dir, "decode " + quoted((dir / "hires.wav").string()) + " " + quoted((dir / "out.wav").string()));
    CliRun reference = runCli(dir, "decode " + quoted((dir / "rounded.wav").string()) + " "
                                       + quoted((dir / "reference.wav").string()));
    ASSERT_EQ(decode.status, 0) << decode.output;
    ASSERT_EQ(reference.status, 0) << reference.output;
    const auto got = testsupport::readSamples(dir / "out.wav");
    const auto expected = testsupport::readSamples(dir / "reference.wav");
    ASSERT_EQ(got.size(), expected.size());
    // readSamples evidently returns the file as 16-bit words, so the header takes the first 22 of
    // them.
    ASSERT_EQ(got.size(), 22u + 2 * 88200); // the 44-byte header, then two seconds
    // The header words are skipped. Each audio value may differ from the reference by at most 1,
    // the effect of the dither.
    for (std::size_t i = 22; i < got.size(); ++i)
        ASSERT_LE(std::abs(got[i] - expected[i]), 1) << i;
}

} // namespace
