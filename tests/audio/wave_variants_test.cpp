// WAVE files beyond 16-bit PCM: every variant is made here from one signal,
// then what the producer delivers is compared with the same signal rounded
// to 16 bits and sent through the 16-bit reader.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "audio/audio_messages.h"
#include "audio/peak_scan.h"
#include "audio/producers.h"
#include "audio/wave_file.h"
#include "audio_test_support.h"
#include "base/recording_notifier.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using audiotest::CollectingSink;
using testsupport::chunk;
using testsupport::riffFile;

void appendLe(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The test signal at a rate: two tones and a little noise, within ±0.9 of
// full scale. Interleaved, one value per channel and frame.
std::vector<double> signal(std::uint32_t rate, int channels, std::uint32_t frames)
{
    std::vector<double> out;
    std::uint32_t noise = 777;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.02;
            out.push_back(0.55 * std::sin(2 * M_PI * (330.0 + 50.0 * c) * t) + 0.3 * std::sin(2 * M_PI * 2711.0 * t) + n);
        }
    }
    return out;
}

// How a variant stores the signal.
enum class Coding { Pcm, Float };

struct Encoding {
    Coding coding = Coding::Pcm;
    int containerBits = 16; // bits a sample occupies in the file
    int validBits = 16;     // bits that carry the signal (20 in a 24-bit container)
};

// A value quantised to the encoding's integer, and the same value as the
// 16-bit sample it should become: exact for 8 and 16 bits, the rounded
// value (before dither) otherwise.
std::int64_t quantised(double x, int bits)
{
    return std::llround(x * (std::ldexp(1.0, bits - 1) - 1));
}

double as16Bits(double x, const Encoding& e)
{
    if (e.coding == Coding::Float)
        return static_cast<double>(static_cast<float>(x)) * 32768.0;
    return static_cast<double>(quantised(x, e.validBits)) / std::ldexp(1.0, e.validBits - 16);
}

std::string sampleBytes(const std::vector<double>& values, const Encoding& e)
{
    std::string out;
    for (const double x : values) {
        if (e.coding == Coding::Float && e.containerBits == 32) {
            const float f = static_cast<float>(x);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            appendLe(out, bits, 4);
        } else if (e.coding == Coding::Float) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &x, 8);
            appendLe(out, bits, 8);
        } else if (e.containerBits == 8) {
            appendLe(out, static_cast<std::uint64_t>(quantised(x, 8) + 128), 1);
        } else {
            // Left-justified in the container, as WAVE stores narrower samples.
            const std::int64_t q = quantised(x, e.validBits) << (e.containerBits - e.validBits);
            appendLe(out, static_cast<std::uint64_t>(q), e.containerBits / 8);
        }
    }
    return out;
}

// A "fmt " body: the plain 16-byte record, or the 40-byte extensible one
// whose sub-format GUID carries the coding's format tag.
std::string formatBody(const Encoding& e, std::uint32_t rate, int channels, bool extensible,
                       std::uint16_t tag = 0)
{
    const int blockAlign = channels * e.containerBits / 8;
    const std::uint16_t coding = tag != 0 ? tag : (e.coding == Coding::Float ? 3 : 1);
    std::string body;
    appendLe(body, extensible ? 0xFFFE : coding, 2);
    appendLe(body, static_cast<std::uint64_t>(channels), 2);
    appendLe(body, rate, 4);
    appendLe(body, static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(blockAlign), 4);
    appendLe(body, static_cast<std::uint64_t>(blockAlign), 2);
    appendLe(body, static_cast<std::uint64_t>(e.containerBits), 2);
    if (!extensible)
        return body;
    appendLe(body, 22, 2);
    appendLe(body, static_cast<std::uint64_t>(e.validBits), 2);
    appendLe(body, channels == 2 ? 3 : 4, 4); // front left and right, or front centre
    appendLe(body, coding, 2);
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return body;
}

// A RIFF file of the signal in the encoding.
std::string riffWave(const std::vector<double>& values, const Encoding& e, std::uint32_t rate, int channels,
                     bool extensible = false)
{
    return riffFile(chunk("fmt ", formatBody(e, rate, channels, extensible)) + chunk("data", sampleBytes(values, e)));
}

// RF64 and Wave64 files are written by libsndfile itself, so the reader
// meets headers it did not make.
bool writeWithLibsndfile(const std::filesystem::path& path, const std::vector<double>& values, int format,
                         std::uint32_t rate, int channels)
{
    SF_INFO info = {};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(values.size() / static_cast<std::size_t>(channels));
    sf_count_t written = 0;
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        std::vector<float> f(values.begin(), values.end());
        written = sf_writef_float(file, f.data(), frames);
    } else {
        // 24-bit samples, handed over left-justified in 32-bit integers.
        std::vector<int> ints;
        for (const double x : values)
            ints.push_back(static_cast<int>(quantised(x, 24) << 8));
        written = sf_writef_int(file, ints.data(), frames);
    }
    return sf_close(file) == 0 && written == frames;
}

struct Produced {
    bool ok = false;
    std::vector<std::int16_t> samples;
    std::vector<base::Message> messages;
};

Produced produce(const std::filesystem::path& path)
{
    base::RecordingNotifier notifier;
    const base::TextLookup texts;
    CollectingSink sink;
    Produced p;
    p.ok = audio::produceWaveTrack(path, sink, {notifier, texts}, {});
    p.samples = sink.samples();
    p.messages = notifier.messages();
    return p;
}

struct Variant {
    const char* name;
    Encoding encoding;
    std::uint32_t rate;
    int channels;
    // How the file is made: "riff", "extensible", "rf64" or "w64".
    const char* container;
    audio::WaveCoding coding;
    const char* description;
    int tolerance; // 0: exact; 1: the dither's one step
};

class WaveVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(WaveVariant, DeliversTheSourceRoundedTo16Bits)
{
    const Variant& v = GetParam();
    testsupport::TempDir dir;
    // A second and a third: a full block and a partial one.
    const std::uint32_t frames = v.rate + v.rate / 3;
    const std::vector<double> values = signal(v.rate, v.channels, frames);
    const auto path = dir / (std::string(v.name) + ".wav");
    const std::string container = v.container;
    if (container == "rf64")
        ASSERT_TRUE(writeWithLibsndfile(path, values, SF_FORMAT_RF64 | SF_FORMAT_PCM_24, v.rate, v.channels));
    else if (container == "w64")
        ASSERT_TRUE(writeWithLibsndfile(path, values, SF_FORMAT_W64 | SF_FORMAT_FLOAT, v.rate, v.channels));
    else
        testsupport::writeFile(path, riffWave(values, v.encoding, v.rate, v.channels, container == "extensible"));

    // The reference: the signal rounded to 16 bits, read by the 16-bit reader.
    std::vector<double> rounded;
    for (const double x : values)
        rounded.push_back(std::clamp(std::round(as16Bits(x, v.encoding)), -32768.0, 32767.0) / 32767.0);
    const auto referencePath = dir / "reference.wav";
    testsupport::writeFile(referencePath, riffWave(rounded, {Coding::Pcm, 16, 16}, v.rate, v.channels));

    const base::TextLookup texts;
    const audio::WaveInspection inspected = audio::inspectWaveFile(path, texts);
    const audio::WaveInspection reference = audio::inspectWaveFile(referencePath, texts);
    ASSERT_TRUE(inspected.ok()) << inspected.message;
    ASSERT_TRUE(reference.ok()) << reference.message;
    EXPECT_EQ(inspected.info.layout.coding, v.coding);
    EXPECT_EQ(inspected.info.byteLength, reference.info.byteLength);
    EXPECT_EQ(inspected.info.sampleRate, v.rate);
    EXPECT_EQ(inspected.info.stereo, v.channels == 2);
    EXPECT_EQ(inspected.info.formatDescription, v.description);
    EXPECT_EQ(inspected.info.title, v.name);

    const Produced got = produce(path);
    const Produced expected = produce(referencePath);
    ASSERT_TRUE(got.ok) << (got.messages.empty() ? "" : got.messages[0].text);
    ASSERT_TRUE(expected.ok);
    ASSERT_EQ(got.samples.size(), expected.samples.size());
    ASSERT_EQ(got.samples.size() * 2, std::size_t{inspected.info.byteLength});
    double sum = 0;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < got.samples.size(); ++i) {
        const int difference = got.samples[i] - expected.samples[i];
        ASSERT_LE(std::abs(difference), v.tolerance) << "sample " << i;
        sum += difference;
        moved += difference != 0;
    }
    if (v.tolerance > 0) {
        // Dither, not truncation: the steps average out, and there are steps.
        EXPECT_NEAR(sum / static_cast<double>(got.samples.size()), 0.0, 0.02);
        EXPECT_GT(moved, got.samples.size() / 20);
    }
}

constexpr Encoding kPcm8{Coding::Pcm, 8, 8};
constexpr Encoding kPcm16{Coding::Pcm, 16, 16};
constexpr Encoding kPcm20{Coding::Pcm, 24, 20};
constexpr Encoding kPcm24{Coding::Pcm, 24, 24};
constexpr Encoding kPcm32{Coding::Pcm, 32, 32};
constexpr Encoding kFloat32{Coding::Float, 32, 32};
constexpr Encoding kFloat64{Coding::Float, 64, 64};
constexpr auto kPcm16Reader = audio::WaveCoding::Pcm16;
constexpr auto kDecoded = audio::WaveCoding::Decoded;

INSTANTIATE_TEST_SUITE_P(
    Files, WaveVariant,
    ::testing::Values(
        Variant{"pcm8", kPcm8, 44100, 2, "riff", kDecoded, "WAVE 8 bit 44100Hz Stereo", 0},
        Variant{"pcm8_mono_22050", kPcm8, 22050, 1, "riff", kDecoded, "WAVE 8 bit 22050Hz Mono", 0},
        Variant{"pcm16_extensible", kPcm16, 48000, 2, "extensible", kPcm16Reader, "48000hz, 16 Bits,  Stereo", 0},
        Variant{"pcm20_extensible", kPcm20, 44100, 2, "extensible", kDecoded, "WAVE 20 bit 44100Hz Stereo", 1},
        Variant{"pcm24", kPcm24, 44100, 2, "riff", kDecoded, "WAVE 24 bit 44100Hz Stereo", 1},
        Variant{"pcm24_96000", kPcm24, 96000, 2, "riff", kDecoded, "WAVE 24 bit 96000Hz Stereo", 1},
        Variant{"pcm24_extensible_48000", kPcm24, 48000, 2, "extensible", kDecoded, "WAVE 24 bit 48000Hz Stereo", 1},
        Variant{"pcm32_48000", kPcm32, 48000, 2, "riff", kDecoded, "WAVE 32 bit 48000Hz Stereo", 1},
        Variant{"float32", kFloat32, 44100, 2, "riff", kDecoded, "WAVE 32 bit float 44100Hz Stereo", 1},
        Variant{"float32_extensible_mono", kFloat32, 44100, 1, "extensible", kDecoded,
                "WAVE 32 bit float 44100Hz Mono", 1},
        Variant{"float64_22050_mono", kFloat64, 22050, 1, "riff", kDecoded, "WAVE 64 bit float 22050Hz Mono", 1},
        Variant{"rf64_pcm24", kPcm24, 44100, 2, "rf64", kDecoded, "WAVE 24 bit 44100Hz Stereo", 1},
        Variant{"w64_float32_96000", kFloat32, 96000, 2, "w64", kDecoded, "WAVE 32 bit float 96000Hz Stereo", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveVariants, FloatBeyondFullScaleIsClippedAndNaNIsSilence)
{
    testsupport::TempDir dir;
    const std::vector<double> loud = {1.5, -2.0, 1e30, -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(), 0.999, -1.0, 0.0};
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i)
        values.insert(values.end(), loud.begin(), loud.end());
    testsupport::writeFile(dir / "loud.wav", riffWave(values, kFloat32, 44100, 2));
    testsupport::writeFile(dir / "loud64.wav", riffWave(values, kFloat64, 44100, 2));

    for (const char* name : {"loud.wav", "loud64.wav"}) {
        SCOPED_TRACE(name);
        const Produced got = produce(dir / name);
        ASSERT_TRUE(got.ok);
        ASSERT_GE(got.samples.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double x = values[i];
            const double full = std::isnan(x) ? 0.0 : std::clamp(std::round(x * 32768.0), -32768.0, 32767.0);
            ASSERT_LE(std::abs(got.samples[i] - full), 1.0) << "value " << x;
        }
    }
}

TEST(WaveVariants, DecodedFilesTakeTheirInfoTagsAndSixteenBitFilesTheirName)
{
    testsupport::TempDir dir;
    const std::vector<double> values = signal(44100, 2, 4410);
    std::string info = "INFO";
    for (const auto& [id, text] : {std::pair{"INAM", std::string("Night Song")}, std::pair{"IART", std::string("The Band")},
                                   std::pair{"IPRD", std::string("Hi-Res Album")}})
        info += chunk(id, text + '\0');
    const std::string list = chunk("LIST", info);
    testsupport::writeFile(dir / "24.wav", riffFile(chunk("fmt ", formatBody(kPcm24, 44100, 2, false)) + list
                                                    + chunk("data", sampleBytes(values, kPcm24))));
    testsupport::writeFile(dir / "16.wav", riffFile(chunk("fmt ", formatBody(kPcm16, 44100, 2, false)) + list
                                                    + chunk("data", sampleBytes(values, kPcm16))));

    const audio::WaveInspection hires = audio::inspectWaveFile(dir / "24.wav", base::TextLookup());
    ASSERT_TRUE(hires.ok()) << hires.message;
    EXPECT_EQ(hires.info.title, "Night Song");
    EXPECT_EQ(hires.info.artist, "The Band");
    EXPECT_EQ(hires.info.album, "Hi-Res Album");
    const audio::WaveInspection plain = audio::inspectWaveFile(dir / "16.wav", base::TextLookup());
    ASSERT_TRUE(plain.ok()) << plain.message;
    EXPECT_EQ(plain.info.title, "16");
    EXPECT_EQ(plain.info.artist, "");
}

TEST(WaveVariants, ThePeakScanOfADecodedFileSeesTheSamplesTheBurnScales)
{
    testsupport::TempDir dir;
    const std::vector<double> values = signal(44100, 2, 44100 * 2);
    testsupport::writeFile(dir / "24.wav", riffWave(values, kPcm24, 44100, 2));
    const Produced burned = produce(dir / "24.wav");
    ASSERT_TRUE(burned.ok);
    int largest = 0;
    for (const std::int16_t s : burned.samples)
        largest = std::max(largest, std::abs(static_cast<int>(s)));

    base::RecordingNotifier notifier;
    const base::TextLookup texts;
    base::ManualResetEvent stop;
    std::uint64_t done = 0;
    audio::PeakScanJob job{notifier, texts, stop, done, 1, {}};
    const auto decision = audio::scanWavePeak(dir / "24.wav", job);
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->peak, largest);
    EXPECT_EQ(done, 2u * 176400); // counted as CD audio
    EXPECT_TRUE(notifier.messagesWithId(audio::kMsgBurnFailed).empty());
}

// Files that cannot be burned are refused when added, with the same text at
// burn time when one turns up then.
struct RefusedVariant {
    const char* name;
    std::function<std::string(const std::string& path)> bytes;
    int messageId;
    std::function<std::string(const std::string& path)> message;
};

class WaveRefusedVariant : public ::testing::TestWithParam<RefusedVariant> {};

TEST_P(WaveRefusedVariant, SaysWhatTheFileIsAndWhy)
{
    const RefusedVariant& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "bad.wav";
    testsupport::writeFile(path, c.bytes(path.string()));

    const audio::WaveInspection r = audio::inspectWaveFile(path, base::TextLookup());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.messageId, c.messageId);
    EXPECT_EQ(r.message, c.message(path.string()));

    const Produced burned = produce(path);
    EXPECT_FALSE(burned.ok);
    EXPECT_TRUE(burned.samples.empty());
    ASSERT_EQ(burned.messages.size(), 1u);
    EXPECT_EQ(burned.messages[0].id, audio::kMsgBurnFailed);
    if (c.messageId >= 3000) { // the 1xx add-time texts have burn-time twins of their own
        EXPECT_EQ(burned.messages[0].text, c.message(path.string()));
    }
}

std::string withTag(std::uint16_t tag, const Encoding& e = kPcm16, int channels = 2)
{
    return riffFile(chunk("fmt ", formatBody(e, 44100, channels, false, tag))
                    + chunk("data", std::string(400, '\x11')));
}

std::string withFormat(std::uint16_t tag, int bits, int blockAlign, int channels = 2)
{
    std::string body;
    appendLe(body, tag, 2);
    appendLe(body, static_cast<std::uint64_t>(channels), 2);
    appendLe(body, 44100, 4);
    appendLe(body, 44100u * static_cast<std::uint64_t>(blockAlign), 4);
    appendLe(body, static_cast<std::uint64_t>(blockAlign), 2);
    appendLe(body, static_cast<std::uint64_t>(bits), 2);
    return riffFile(chunk("fmt ", body) + chunk("data", std::string(480, '\0')));
}

std::string rf64WithoutDs64()
{
    std::string bytes = riffWave(signal(44100, 2, 100), kPcm24, 44100, 2);
    bytes.replace(0, 4, "RF64");
    return bytes;
}

std::string cutHiRes()
{
    const std::string whole = riffWave(signal(44100, 2, 1000), kPcm24, 44100, 2);
    return whole.substr(0, whole.size() - 100);
}

std::string wave64WithChunkSmallerThanItsHeader(const std::string& path)
{
    writeWithLibsndfile(path, signal(44100, 2, 100), SF_FORMAT_W64 | SF_FORMAT_FLOAT, 44100, 2);
    std::string bytes = testsupport::readFile(path);
    // The first chunk after the 40-byte header states a size of 8.
    bytes.replace(40 + 16, 8, std::string("\x08\0\0\0\0\0\0\0", 8));
    return bytes;
}

const std::string kOnlyPcm = ", which cannot be burned. Only PCM and floating-point wave files are supported.";

INSTANTIATE_TEST_SUITE_P(
    Files, WaveRefusedVariant,
    ::testing::Values(
        RefusedVariant{"ima_adpcm", [](const std::string&) { return withTag(0x0011, {Coding::Pcm, 4, 4}); }, 4302,
                       [](const std::string& p) { return "Wave file " + p + " holds IMA ADPCM audio" + kOnlyPcm; }},
        RefusedVariant{"ms_adpcm", [](const std::string&) { return withTag(0x0002, {Coding::Pcm, 4, 4}); }, 4302,
                       [](const std::string& p) { return "Wave file " + p + " holds Microsoft ADPCM audio" + kOnlyPcm; }},
        RefusedVariant{"mp3_in_wave", [](const std::string&) { return withTag(0x0055, {Coding::Pcm, 0, 0}); }, 4302,
                       [](const std::string& p) { return "Wave file " + p + " holds MPEG Layer III audio" + kOnlyPcm; }},
        RefusedVariant{"unknown_codec", [](const std::string&) { return withTag(0x1234); }, 4303,
                       [](const std::string& p) {
                           return "Wave file " + p + " holds audio in the unknown format 0x1234" + kOnlyPcm;
                       }},
        RefusedVariant{"six_channels_24_bit", [](const std::string&) { return riffWave(signal(44100, 6, 10), kPcm24, 44100, 6); },
                       3000,
                       [](const std::string& p) {
                           return "Wave file " + p + " has 6 channels. Only mono and stereo files are supported.";
                       }},
        RefusedVariant{"float_of_16_bits", [](const std::string&) { return withFormat(3, 16, 4); }, 4304,
                       [](const std::string& p) {
                           return "The header of wave file " + p
                               + " is damaged: 16-bit samples in blocks of 4 bytes for 2 channels cannot be read.";
                       }},
        RefusedVariant{"block_size_wrong_for_24_bit", [](const std::string&) { return withFormat(1, 24, 8); }, 4304,
                       [](const std::string& p) {
                           return "The header of wave file " + p
                               + " is damaged: 24-bit samples in blocks of 8 bytes for 2 channels cannot be read.";
                       }},
        RefusedVariant{"no_bits_field", [](const std::string&) {
                           return riffFile(chunk("fmt ", formatBody(kPcm16, 44100, 2, false).substr(0, 14))
                                           + chunk("data", std::string(400, '\0')));
                       },
                       4304,
                       [](const std::string& p) {
                           return "The header of wave file " + p
                               + " is damaged: 0-bit samples in blocks of 4 bytes for 2 channels cannot be read.";
                       }},
        RefusedVariant{"rf64_without_ds64", [](const std::string&) { return rf64WithoutDs64(); }, 4305,
                       [](const std::string& p) {
                           return "Wave file " + p + " is an RF64 file without its ds64 chunk: its length cannot be known.";
                       }},
        RefusedVariant{"rate_the_converter_cannot_take", [](const std::string&) { return riffWave(signal(500, 2, 100), kPcm24, 500, 2); },
                       3023,
                       [](const std::string& p) {
                           return "Audio file " + p + " has a sample rate of 500 Hz, which cannot be converted.";
                       }},
        RefusedVariant{"hi_res_cut_inside_data", [](const std::string&) { return cutHiRes(); }, 120,
                       [](const std::string& p) { return "Read file " + p + " error.\n"; }},
        RefusedVariant{"wave64_chunk_smaller_than_its_header", wave64WithChunkSmallerThanItsHeader, 120,
                       [](const std::string& p) { return "Read file " + p + " error.\n"; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
