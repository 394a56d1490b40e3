#include "audio/wave_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(WaveWriter, HeaderIsTheCanonicalPcmHeader)
{
    const auto h = audio::waveHeader({22050, 1, 16}, 58800);
    EXPECT_EQ(hex(std::string(h.begin(), h.end())),
              "52494646"  // RIFF
              "d4e50000"  // 58,836
              "57415645666d7420"  // WAVEfmt
              "10000000" "0100" "0100"  // 16, PCM, mono
              "22560000"  // 22,050 Hz
              "44ac0000"  // 44,100 bytes a second
              "0200" "1000"  // block align 2, 16 bits
              "64617461" "b0e50000");  // data, 58,800
}

TEST(WaveWriter, WritesTheZeroSizeHeaderFirstAndTheRealOneOnClose)
{
    testsupport::TempDir dir;
    const auto path = dir / "out.wav";
    audio::WaveWriter writer(path, {});
    ASSERT_TRUE(writer.ok());
    // Until closed, the file says it holds no samples.
    EXPECT_EQ(testsupport::readFile(path).substr(40, 4), std::string(4, '\0'));
    const std::uint8_t samples[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(writer.write(samples));
    ASSERT_TRUE(writer.write(samples));
    std::string partial = testsupport::readFile(path);
    EXPECT_EQ(partial.size(), 60u);
    EXPECT_EQ(partial.substr(4, 4), std::string("\x24\0\0\0", 4));

    ASSERT_TRUE(writer.close());
    const std::string file = testsupport::readFile(path);
    const auto expected = audio::waveHeader({}, 16);
    EXPECT_EQ(file.substr(0, 44), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(file.substr(44, 8), std::string(reinterpret_cast<const char*>(samples), 8));
}

TEST(WaveWriter, FailuresAreReportedNotHidden)
{
    testsupport::TempDir dir;
    audio::WaveWriter missingFolder(dir / "no" / "such" / "folder.wav", {});
    EXPECT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.error(), ENOENT);
    EXPECT_FALSE(missingFolder.close());

    // A full disk: /dev/full fails every write with ENOSPC.
    struct stat st {};
    if (::stat("/dev/full", &st) == 0) {
        audio::WaveWriter full("/dev/full", {});
        const std::uint8_t samples[4] = {};
        EXPECT_FALSE(full.ok() && full.write(samples));
        EXPECT_EQ(full.error(), ENOSPC);
        EXPECT_FALSE(full.close());
    }
}

} // namespace
