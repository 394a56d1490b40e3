#include "audio/wave_file.h"

#include <gtest/gtest.h>

#include <functional>

#include <limits>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using testsupport::chunk;
using testsupport::formatBody;
using testsupport::patternBytes;
using testsupport::riffFile;
using testsupport::WaveSpec;

constexpr std::uint32_t kSecond = 176400;

WaveSpec spec(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t frames)
{
    return WaveSpec{rate, channels, bits, frames};
}

std::string fmt(const WaveSpec& s, std::size_t size = 16)
{
    return chunk("fmt ", formatBody(s, size));
}

std::string data(const WaveSpec& s)
{
    return chunk("data", patternBytes(s, 0, s.frames));
}

const WaveSpec kCd10s = spec(44100, 2, 16, 441000); // 1,764,000 data bytes
const WaveSpec kShort = spec(44100, 2, 16, 1000);

struct AcceptedCase {
    const char* name;
    std::function<std::string()> bytes; // made when the case runs, not at start-up
    std::uint32_t byteLength;
    bool stereo;
    std::uint32_t sampleRate;
    const char* description;
};

class WaveAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(WaveAccepted, MeasuresTheTrack)
{
    const AcceptedCase& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "Some Song.take 2.wav";
    testsupport::writeFile(path, c.bytes());

    audio::WaveInspection r = audio::inspectWaveFile(path, base::TextLookup());

    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.info.byteLength, c.byteLength);
    EXPECT_EQ(r.info.byteLength % kSecond, 0u);
    EXPECT_EQ(r.info.stereo, c.stereo);
    EXPECT_EQ(r.info.sampleRate, c.sampleRate);
    EXPECT_EQ(r.info.formatDescription, c.description);
    EXPECT_EQ(r.info.title, "Some Song.take 2");
}

// L = data bytes (doubled for mono) × 44,100 / rate, truncated; the track
// is L div 176,400 + 1 whole seconds.
INSTANTIATE_TEST_SUITE_P(
    Formats, WaveAccepted,
    ::testing::Values(
        AcceptedCase{"cd_10s", [] { return std::string(riffFile(fmt(kCd10s) + data(kCd10s))); }, 11 * kSecond, true, 44100,
                     "44100hz, 16 Bits,  Stereo"},
        // 44,100 mono bytes become 176,400 at 22,050 Hz: exactly one second, so two.
        AcceptedCase{"mono_22050", [] { return std::string(riffFile(fmt(spec(22050, 1, 16, 22050)) + data(spec(22050, 1, 16, 22050)))); },
                     2 * kSecond, false, 22050, "22050hz, 16 Bits,  Single channel"},
        AcceptedCase{"mono_22050_just_short", [] { return std::string(riffFile(fmt(spec(22050, 1, 16, 22049)) + data(spec(22050, 1, 16, 22049)))); }, 1 * kSecond,
                     false, 22050, "22050hz, 16 Bits,  Single channel"},
        // 48 kHz: 192,000 bytes × 0.91875 = 176,400 exactly; 4 bytes fewer truncate below it.
        AcceptedCase{"stereo_48000", [] { return std::string(riffFile(fmt(spec(48000, 2, 16, 48000)) + data(spec(48000, 2, 16, 48000)))); },
                     2 * kSecond, true, 48000, "48000hz, 16 Bits,  Stereo"},
        AcceptedCase{"stereo_48000_truncated", [] { return std::string(riffFile(fmt(spec(48000, 2, 16, 47999)) + data(spec(48000, 2, 16, 47999)))); }, 1 * kSecond,
                     true, 48000, "48000hz, 16 Bits,  Stereo"},
        AcceptedCase{"rate_zero_counts_as_44100", [] { return std::string(riffFile(fmt(spec(0, 2, 16, 44100)) + data(spec(0, 2, 16, 44100)))); }, 2 * kSecond, true, 0,
                     "0hz, 16 Bits,  Stereo"},
        AcceptedCase{"no_data_chunk", [] { return std::string(riffFile(fmt(kShort))); }, 1 * kSecond, true, 44100, "44100hz, 16 Bits,  Stereo"},
        AcceptedCase{"fmt_18", [] { return std::string(riffFile(fmt(kCd10s, 18) + data(kCd10s))); }, 11 * kSecond, true, 44100,
                     "44100hz, 16 Bits,  Stereo"},
        // Only the first 18 bytes count; the rest of an extensible record is ignored.
        AcceptedCase{"fmt_40", [] { return std::string(riffFile(fmt(kCd10s, 40) + data(kCd10s))); }, 11 * kSecond, true, 44100,
                     "44100hz, 16 Bits,  Stereo"},
        AcceptedCase{"list_before_data", [] { return std::string(riffFile(fmt(kCd10s) + chunk("LIST", std::string("INFOISFT\4\0\0\0abc\0", 16)) + data(kCd10s))); },
                     11 * kSecond, true, 44100, "44100hz, 16 Bits,  Stereo"},
        AcceptedCase{"list_after_data", [] { return std::string(riffFile(fmt(kCd10s) + data(kCd10s) + chunk("LIST", "INFO"))); }, 11 * kSecond,
                     true, 44100, "44100hz, 16 Bits,  Stereo"},
        // An odd-sized body is followed by a pad byte; the next chunk starts after it.
        AcceptedCase{"odd_chunk_and_its_pad_byte", [] { return std::string(riffFile(fmt(kCd10s) + std::string("junk\3\0\0\0abc\0", 12) + data(kCd10s))); },
                     11 * kSecond, true, 44100, "44100hz, 16 Bits,  Stereo"},
        // The converter's limits: 768,000 Hz, and 45 Hz (a factor of 980).
        AcceptedCase{"rate_768000", [] { return std::string(riffFile(fmt(spec(768000, 2, 16, 76800)) + data(spec(768000, 2, 16, 76800)))); },
                     1 * kSecond, true, 768000, "768000hz, 16 Bits,  Stereo"},
        AcceptedCase{"rate_45", [] { return std::string(riffFile(fmt(spec(45, 1, 16, 45)) + data(spec(45, 1, 16, 45)))); },
                     2 * kSecond, false, 45, "45hz, 16 Bits,  Single channel"},
        // "data" before "fmt ": the length needs only the totals.
        AcceptedCase{"data_before_fmt", [] { return std::string(riffFile(data(kCd10s) + fmt(kCd10s))); }, 11 * kSecond, true, 44100,
                     "44100hz, 16 Bits,  Stereo"},
        // The walk stops at the RIFF size: what follows is not part of the file.
        AcceptedCase{"chunks_after_riff_end", [] { return std::string(riffFile(fmt(kShort) + data(kCd10s), 4 + 24)); }, 1 * kSecond, true, 44100,
                     "44100hz, 16 Bits,  Stereo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFile, TwoDataChunksAreOneStream)
{
    const WaveSpec s = spec(44100, 2, 16, 441000);
    const std::string first = patternBytes(s, 0, 300000);
    const std::string second = patternBytes(s, 300000, 141000);
    const std::string head = fmt(s);
    const std::string bytes = riffFile(head + chunk("data", first) + chunk("LIST", "INFO") + chunk("data", second));
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "two.wav", bytes);

    audio::WaveInspection r = audio::inspectWaveFile(dir / "two.wav", base::TextLookup());

    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.info.byteLength, 11 * kSecond);
    const auto& chunks = r.info.layout.dataChunks;
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(r.info.layout.dataBytes, first.size() + second.size());
    EXPECT_EQ(bytes.substr(chunks[0].offset, chunks[0].size), first);
    EXPECT_EQ(bytes.substr(chunks[1].offset, chunks[1].size), second);
    EXPECT_EQ(r.info.layout.sourceBytesPerSecond(), kSecond);
}

struct RefusedCase {
    const char* name;
    std::function<std::string()> bytes;
    audio::WaveStatus status;
    int messageId;
};

class WaveRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WaveRefused, GivesItsMessage)
{
    const RefusedCase& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "bad.wav";
    testsupport::writeFile(path, c.bytes());

    EXPECT_EQ(audio::readWaveLayout(path).status, c.status);
    audio::WaveInspection r = audio::inspectWaveFile(path, base::TextLookup());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.messageId, c.messageId);
    EXPECT_NE(r.message.find(path.string()), std::string::npos) << r.message;
    EXPECT_EQ(r.info.byteLength, 0u);
}

std::string good()
{
    return riffFile(fmt(kShort) + data(kShort));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WaveRefused,
    ::testing::Values(
        RefusedCase{"empty", [] { return std::string(""); }, audio::WaveStatus::ShortHeader, 120},
        RefusedCase{"eleven_header_bytes", [] { return std::string(good().substr(0, 11)); }, audio::WaveStatus::ShortHeader, 120},
        RefusedCase{"short_chunk_header", [] { return std::string(good().substr(0, 12 + 5)); }, audio::WaveStatus::ShortHeader, 120},
        RefusedCase{"short_fmt_body", [] { return std::string(good().substr(0, 12 + 8 + 10)); }, audio::WaveStatus::ShortFormatBody, 120},
        RefusedCase{"riff_size_beyond_end", [] { return std::string(riffFile(fmt(kShort) + data(kShort), 4 + 24 + 8 + 4000 + 100)); },
                    audio::WaveStatus::ShortHeader, 120},
        RefusedCase{"data_size_beyond_end", [] { return std::string(riffFile(fmt(kShort) + chunk("data", patternBytes(kShort, 0, 10), 4000))); },
                    audio::WaveStatus::DataBeyondEnd, 120},
        RefusedCase{"cut_inside_data", [] { return std::string(good().substr(0, good().size() - 1)); }, audio::WaveStatus::DataBeyondEnd, 120},
        RefusedCase{"not_riff", [] { return std::string("RIFX" + good().substr(4)); }, audio::WaveStatus::NotRiffWave, 121},
        RefusedCase{"not_wave", [] { return std::string(good().substr(0, 8) + "AVI " + good().substr(12)); }, audio::WaveStatus::NotRiffWave, 121},
        RefusedCase{"fmt_12", [] { return std::string(riffFile(fmt(kShort, 12) + data(kShort))); }, audio::WaveStatus::FormatBodyTooSmall, 121},
        RefusedCase{"no_fmt_chunk", [] { return std::string(riffFile(data(kShort))); }, audio::WaveStatus::NoFormatChunk, 121},
        RefusedCase{"no_channels", [] { return std::string(riffFile(fmt(spec(44100, 0, 16, 0)) + chunk("data", ""))); },
                    audio::WaveStatus::NoChannels, 121},
        RefusedCase{"rate_above_768000", [] { return std::string(riffFile(fmt(spec(768001, 2, 16, 10)) + data(spec(768001, 2, 16, 10)))); },
                    audio::WaveStatus::UnsupportedRate, 121},
        RefusedCase{"rate_below_45", [] { return std::string(riffFile(fmt(spec(44, 2, 16, 10)) + data(spec(44, 2, 16, 10)))); },
                    audio::WaveStatus::UnsupportedRate, 121},
        RefusedCase{"six_channels", [] { return std::string(riffFile(fmt(spec(44100, 6, 16, 10)) + data(spec(44100, 6, 16, 10)))); },
                    audio::WaveStatus::TooManyChannels, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFile, MoreThanTwoChannelsNamesTheCount)
{
    testsupport::TempDir dir;
    const WaveSpec s = spec(48000, 6, 16, 10);
    testsupport::writeFile(dir / "surround.wav", riffFile(fmt(s) + data(s)));

    audio::WaveInspection r = audio::inspectWaveFile(dir / "surround.wav", base::TextLookup());

    EXPECT_EQ(r.message, "Wave file " + (dir / "surround.wav").string()
                             + " has 6 channels. Only mono and stereo files are supported.");
}

TEST(WaveFile, MissingFileAndFolderCannotBeOpened)
{
    testsupport::TempDir dir;
    for (const auto& path : {dir / "missing.wav", dir.path()}) {
        audio::WaveInspection r = audio::inspectWaveFile(path, base::TextLookup());
        EXPECT_EQ(r.messageId, 119);
        EXPECT_EQ(r.message, "Can't open file " + path.string() + ".\n");
    }
}

TEST(WaveFile, ATrackTooLongForThirtyTwoBitsIsRefused)
{
    // A sparse file: the samples are never read, only the chunk sizes.
    testsupport::TempDir dir;
    const auto path = dir / "long.wav";
    const std::uint32_t dataSize = 0xFFFFFF00u;
    const WaveSpec s = spec(8000, 1, 16, 0);
    testsupport::writeFile(path, riffFile(fmt(s) + chunk("data", "", dataSize), 4 + 24 + 8 + dataSize));
    std::filesystem::resize_file(path, 12 + 24 + 8 + std::uintmax_t{dataSize});

    audio::WaveInspection r = audio::inspectWaveFile(path, base::TextLookup());

    EXPECT_EQ(r.messageId, 3001);
    EXPECT_EQ(r.message, "Wave file " + path.string() + " is too long for an audio CD.");
}

TEST(WaveFile, CdByteLengthRounding)
{
    EXPECT_EQ(audio::cdByteLength(1764000, true, 44100), 1940400u);
    EXPECT_EQ(audio::cdByteLength(0, true, 44100), 176400u);
    EXPECT_EQ(audio::cdByteLength(176399, true, 44100), 176400u);
    EXPECT_EQ(audio::cdByteLength(176400, true, 0), 352800u);
    EXPECT_EQ(audio::cdByteLength(std::numeric_limits<std::uint32_t>::max(), false, 1),
              (std::uint64_t{std::numeric_limits<std::uint32_t>::max()} * 2 * 44100 / 176400 + 1) * 176400);
}

TEST(WaveFile, TranslatedMessagesAreUsed)
{
    testsupport::TempDir dir;
    const auto language = dir / "lang_tst.ini";
    testsupport::writeFile(language, "[STRINGS]\n119=Datei %s fehlt.\n128=%d Hz Stereo\n");
    base::TextLookup texts(language);
    testsupport::writeWaveFile(dir / "a.wav", kShort);

    EXPECT_EQ(audio::inspectWaveFile(dir / "none.wav", texts).message,
              "Datei " + (dir / "none.wav").string() + " fehlt.");
    EXPECT_EQ(audio::inspectWaveFile(dir / "a.wav", texts).info.formatDescription, "44100 Hz Stereo");
}

TEST(WaveFile, TitleFromPath)
{
    EXPECT_EQ(audio::titleFromPath("/music/My Song.wav"), "My Song");
    EXPECT_EQ(audio::titleFromPath("/music/a.b.c.wav"), "a.b.c");
    EXPECT_EQ(audio::titleFromPath("/music.d/noext"), "noext");
    EXPECT_EQ(audio::titleFromPath("plain.wav"), "plain");
}

} // namespace
