/*
 * Checks audio::GetMp3Info against files written into a temporary directory. A parameterised table
 * pairs each byte layout with the values GetMp3Info must report: frame count, PCM byte count,
 * whole-second CD length, channel flag, rate, description text and title. One shared test body
 * compares them all. Further tests cover a title taken from an ID3v2 tag, and the messages for
 * missing, empty and garbage-filled files, including the watchdog limit on runs of garbage. The
 * last tests cover refusing bytes whose sync headers never form a stream, and parsing four-byte
 * frame headers directly.
 */
#include "audio/mp3_info.h"

#include <gtest/gtest.h>

#include "audio/mp3_frame_header.h"
#include "audio/mp3_stream_reader.h"
#include "audio_test_support.h"
#include "support/temp_dir.h"

namespace {

using audiotest::FrameSpec;
using audiotest::repeat;
using audiotest::silentFrame;

const FrameSpec kMpeg1{};                                     // 44,100 Hz, 128 kbit/s, joint stereo
const FrameSpec kMpeg1At160{3, 1, 10, 0, 0, 1};               // 160 kbit/s
const FrameSpec kMpeg2{2, 1, 8, 0, 0, 0};                     // 22,050 Hz, 64 kbit/s, stereo
const FrameSpec kMpeg1At48k{3, 1, 9, 1, 0, 1};                // 48,000 Hz
const FrameSpec kMono{3, 1, 9, 0, 0, 3};                      // single channel
const FrameSpec kMpeg25{0, 1, 8, 2, 0, 2};                    // 8,000 Hz, dual channel

// One row of the table: the file bytes and every value GetMp3Info must report for them; name
// becomes the test's name.
struct InfoCase {
    const char* name;
    std::string bytes;
    long frames;
    // PCM bytes the frames decode to, counted as 44,100 Hz 16-bit stereo: 1,000 MPEG-1 frames give
    // 1,000 × 1,152 samples × 4 bytes = 4,608,000.
    std::uint64_t audioBytes;
    // audioBytes rounded up to whole seconds of 176,400 bytes: 4,608,000 / 176,400 = 26.12, so 27
    // seconds.
    std::uint32_t byteLength;
    bool stereo;
    std::uint32_t rate;
    std::string description;
};

class Mp3InfoCases : public ::testing::TestWithParam<InfoCase> {};

// Writes the row's bytes to track.mp3 in a fresh temporary directory and checks every reported
// field; the second and sector checks below hold for any row.
TEST_P(Mp3InfoCases, MeasuresAndDescribes)
{
    const InfoCase& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "track.mp3";
    testsupport::writeFile(path, c.bytes);
    const auto r = audio::GetMp3Info(path, base::TextLookup());
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.info.frames, c.frames);
    EXPECT_EQ(r.info.audioBytes, c.audioBytes);
    EXPECT_EQ(r.info.byteLength, c.byteLength);
    // Whatever the input, the length must be a whole number of seconds of CD audio.
    EXPECT_EQ(r.info.byteLength % 176400, 0u);
    EXPECT_EQ(r.info.stereo, c.stereo);
    EXPECT_EQ(r.info.sampleRate, c.rate);
    EXPECT_EQ(r.info.fileType, audio::FileType::Mp3);
    EXPECT_TRUE(r.info.lengthExact);
    EXPECT_EQ(r.info.formatDescription, c.description);
    // Only the ID3v2 row starts with "ID3", so it alone expects its tag title; every other row
    // expects the stem of track.mp3.
    EXPECT_EQ(r.info.title, c.bytes.starts_with("ID3") ? "Tagged" : "track"); // untagged: the file name
    // audioBytesInFrames is audioBytes rounded up to whole 2,352-byte sectors: 4,608,000 bytes
    // need 1,960 sectors, which is 4,609,920 bytes.
    EXPECT_EQ(r.info.audioBytesInFrames % 2352, 0u);
    EXPECT_GE(r.info.audioBytesInFrames, r.info.audioBytes);
    EXPECT_LT(r.info.audioBytesInFrames, r.info.audioBytes + 2352);
}

// Alternates 25 frames of kMpeg1 with 25 of kMpeg1At160, so the expected description reports VBR
// at their 144 kbit mean.
std::string mixedBitrates()
{
    std::string s;
    for (int i = 0; i < 50; ++i)
        s += silentFrame(i % 2 ? kMpeg1At160 : kMpeg1);
    return s;
}

// A frame of another layer: header, then zeros to the given length.
std::string layerFrame(const FrameSpec& spec, std::size_t length)
{
    // The zero body pads the header out to the given length; the rows pass 312 and 417, so
    // repeated copies sit back to back as a stream of equal frames.
    std::string f = audiotest::frameHeader(spec);
    f.resize(length, '\0');
    return f;
}

// Worked lengths: 300 MPEG-2 frames of 576 samples are doubled to 44,100 Hz, giving 1,382,400
// bytes or 7.84 s, so 8 seconds. 40 MPEG-2.5 frames are 92,160 bytes at 8,000 Hz, times 44,100 /
// 8,000 = 508,032. Mono is still counted as stereo bytes, 100 × 4,608 = 460,800. Ten frames give
// 46,080 bytes, under one second, so one second.
INSTANTIATE_TEST_SUITE_P(
    Files, Mp3InfoCases,
    ::testing::Values(
        InfoCase{"mpeg1_1000_frames", repeat(silentFrame(kMpeg1), 1000), 1000, 4608000, 27 * 176400, true, 44100,
                 "Version 1\tLayer III\n128kbit\t\t1000frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"mpeg2_22050", repeat(silentFrame(kMpeg2), 300), 300, 300 * 576 * 4 * 2, 8 * 176400, true, 22050,
                 "Version 2\tLayer III\n64kbit\t\t300frames\n22050Hz\t\tstereo"},
        InfoCase{"mpeg1_48000", repeat(silentFrame(kMpeg1At48k), 333), 333, 1409789 /* trunc(333 × 4,608 × 0.91875 + 0.5) */,
                 8 * 176400, true, 48000, "Version 1\tLayer III\n128kbit\t\t333frames\n48000Hz\t\tJoint stereo"},
        InfoCase{"mono", repeat(silentFrame(kMono), 100), 100, 460800, 3 * 176400, false, 44100,
                 "Version 1\tLayer III\n128kbit\t\t100frames\n44100Hz\t\tSingle channel"},
        InfoCase{"mpeg25_8000", repeat(silentFrame(kMpeg25), 40), 40, 508032, 3 * 176400,
                 true, 8000, "Version 2.5\tLayer III\n64kbit\t\t40frames\n8000Hz\t\tDual channel"},
        InfoCase{"vbr_128_160", mixedBitrates(), 50, 230400, 2 * 176400, true, 44100,
                 "Version 1\tLayer III\nVBR 144kbit\t50frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"xing_frame_first", audiotest::xingFrame(kMpeg1) + repeat(silentFrame(kMpeg1), 10), 10, 46080,
                 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"info_frame_first", audiotest::xingFrame(kMpeg1, "Info") + repeat(silentFrame(kMpeg1), 10), 10,
                 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"garbage_between_frames",
                 repeat(silentFrame(kMpeg1), 5) + audiotest::garbage(5000) + repeat(silentFrame(kMpeg1), 5), 10,
                 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"garbage_before_first_frame", audiotest::garbage(3000) + repeat(silentFrame(kMpeg1), 10), 10, 46080,
                 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"truncated_last_frame", repeat(silentFrame(kMpeg1), 10) + silentFrame(kMpeg1).substr(0, 200), 10,
                 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"shorter_last_frame",
                 repeat(silentFrame(FrameSpec{3, 1, 9, 0, 1, 1}), 9) + silentFrame(kMpeg1), 10, 46080, 176400, true,
                 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        // Junk without syncs is stepped over in 1,440-byte windows; a first
        // frame near the end of a window is still found.
        InfoCase{"first_frame_at_1420", std::string(1420, 'x') + repeat(silentFrame(kMpeg1), 10), 10, 46080, 176400,
                 true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"xing_frame_at_1430", std::string(1430, 'x') + audiotest::xingFrame(kMpeg1)
                                           + repeat(silentFrame(kMpeg1), 10),
                 10, 46080, 176400, true, 44100,
                 "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        // Layer I frames hold 384 samples, Layer II frames 1,152 at every rate.
        InfoCase{"layer1", repeat(layerFrame({3, 3, 9, 0, 0, 0}, 312), 100), 100, 100 * 384 * 4, 176400, true, 44100,
                 "Version 1\tLayer I\n288kbit\t\t100frames\n44100Hz\t\tstereo"},
        InfoCase{"mpeg2_layer2", repeat(layerFrame({2, 2, 8, 0, 0, 0}, 417), 20), 20, 20 * 1152 * 4 * 2, 2 * 176400,
                 true, 22050, "Version 2\tLayer II\n64kbit\t\t20frames\n22050Hz\t\tstereo"},
        // A header counts as the first frame when the frames after it agree
        // with it, or the file ends there.
        InfoCase{"one_frame", silentFrame(kMpeg1), 1, 4608, 176400, true, 44100,
                 "Version 1\tLayer III\n128kbit\t\t1frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"one_frame_and_an_id3v1_tag", silentFrame(kMpeg1) + "TAG" + std::string(125, '\0'), 1, 4608, 176400,
                 true, 44100, "Version 1\tLayer III\n128kbit\t\t1frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"lone_header_before_the_stream",
                 audiotest::garbage(100) + audiotest::frameHeader(kMpeg2) + std::string(300, 'x')
                     + repeat(silentFrame(kMpeg1), 10),
                 10, 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        // Inside the stream, frames of another format are garbage, and so is
        // a header of its own format found after garbage that no frame
        // follows.
        InfoCase{"frames_of_another_format_inside",
                 repeat(silentFrame(kMpeg1), 5) + repeat(silentFrame(kMpeg2), 3) + repeat(silentFrame(kMpeg1), 5), 10,
                 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"lone_header_of_the_stream_inside",
                 repeat(silentFrame(kMpeg1), 5) + audiotest::garbage(50) + audiotest::frameHeader(kMpeg1)
                     + audiotest::garbage(600) + repeat(silentFrame(kMpeg1), 5),
                 10, 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"},
        InfoCase{"id3v2_tag_of_8k", audiotest::id3v2Tag(8000, "Tagged") + repeat(silentFrame(kMpeg1), 10), 10,
                 46080, 176400, true, 44100, "Version 1\tLayer III\n128kbit\t\t10frames\n44100Hz\t\tJoint stereo"}),
    [](const auto& info) { return std::string(info.param.name); });

// A tag title replaces the file name, and its non-ASCII bytes come back unchanged.
TEST(Mp3Info, TagTitleWinsOverTheFileName)
{
    testsupport::TempDir dir;
    const auto path = dir / "file.mp3";
    testsupport::writeFile(path, audiotest::id3v2Tag(4000, "Caf\xC3\xA9") + repeat(silentFrame(kMpeg1), 3));
    const auto r = audio::GetMp3Info(path, base::TextLookup());
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.info.title, "Caf\xC3\xA9");
}

// messageId 104 means the file could not be opened. 106, with the read-error text, covers both an
// over-long garbage run and an empty file.
TEST(Mp3Info, Failures)
{
    testsupport::TempDir dir;
    const base::TextLookup texts;
    const auto missing = dir / "missing.mp3";
    auto r = audio::GetMp3Info(missing, texts);
    EXPECT_EQ(r.messageId, 104);
    EXPECT_EQ(r.message, "Can't open file " + missing.string() + ".");

    // More garbage in a row than the default watchdog of 409,600 bytes.
    const auto noise = dir / "noise.mp3";
    // 409,700 is 100 bytes past the watchdog, so the scan gives up before the three valid frames.
    testsupport::writeFile(noise, audiotest::garbage(409700) + repeat(silentFrame(kMpeg1), 3));
    r = audio::GetMp3Info(noise, texts);
    EXPECT_EQ(r.messageId, 106);
    EXPECT_EQ(r.message, "File read error while decoding. (File: " + noise.string() + ")\n");

    // Just under the watchdog is skipped.
    testsupport::writeFile(noise, audiotest::garbage(409000) + repeat(silentFrame(kMpeg1), 3));
    // 409,000 is 600 bytes under the watchdog, so the garbage is skipped and all three frames
    // count.
    r = audio::GetMp3Info(noise, texts);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.info.frames, 3);

    // Between frames too, a run longer than the watchdog fails.
    testsupport::writeFile(noise, repeat(silentFrame(kMpeg1), 3) + audiotest::garbage(2000) + silentFrame(kMpeg1));
    // The third argument lowers the watchdog to 1,000 bytes, so the 2,000-byte gap after three
    // good frames fails the whole file instead of being skipped.
    r = audio::GetMp3Info(noise, texts, {1000});
    EXPECT_EQ(r.messageId, 106);

    const auto empty = dir / "empty.mp3";
    testsupport::writeFile(empty, "");
    // An empty file opens but holds no frame, so it reports the decode error, not 104.
    EXPECT_EQ(audio::GetMp3Info(empty, texts).messageId, 106);
}

// Bytes holding frame headers that do not form a stream are not an MP3
// file, whether the watchdog runs out or the file ends first.
TEST(Mp3Info, BytesThatAreNotAStreamAreRefused)
{
    testsupport::TempDir dir;
    const base::TextLookup texts;
    const auto path = dir / "noise.mp3";
    // The first buffer is smaller than the watchdog, so the file ends first; the second is larger,
    // so the watchdog runs out; the third is a lone header with no agreeing frame and no file end
    // right after it.
    for (const std::string& bytes : {testsupport::randomBytesWithSyncs(200000, 7),
                                     testsupport::randomBytesWithSyncs(600000, 8),
                                     audiotest::frameHeader(kMpeg1) + std::string(600, 'x')}) {
        SCOPED_TRACE(bytes.size());
        testsupport::writeFile(path, bytes);
        const auto r = audio::GetMp3Info(path, texts);
        EXPECT_EQ(r.messageId, 106);
        EXPECT_EQ(r.message, "File read error while decoding. (File: " + path.string() + ")\n");
    }
}

TEST(Mp3FrameHeader, ParsesLengthsAndRefusesReservedFields)
{
    auto parse = [](const char* h) {
        // Feeds exactly the first four bytes of the literal as the header.
        return audio::parseMp3FrameHeader(std::span(reinterpret_cast<const std::uint8_t*>(h), 4));
    };
    auto h = parse("\xFF\xFB\x90\x64");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->frameLength, 417);
    EXPECT_EQ(h->samplesPerFrame(), 1152);
    // Differs from the previous header only in the third byte and yields a frame one byte longer.
    h = parse("\xFF\xFB\x92\x64");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->frameLength, 418);
    h = parse("\xFF\xF3\x80\xC4"); // MPEG-2 L3 64k 22,050
    ASSERT_TRUE(h);
    EXPECT_EQ(h->frameLength, 208);
    EXPECT_EQ(h->samplesPerFrame(), 576);
    EXPECT_EQ(h->channels(), 1);
    h = parse("\xFF\xE3\x88\x44"); // MPEG-2.5 L3 64k 8,000
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sampleRate, 8000);
    EXPECT_EQ(h->frameLength, 576);
    h = parse("\xFF\xFD\x90\x64"); // MPEG-1 Layer II 160k
    ASSERT_TRUE(h);
    EXPECT_EQ(h->frameLength, 522);
    EXPECT_EQ(h->samplesPerFrame(), 1152);
    h = parse("\xFF\xFF\x90\x64"); // MPEG-1 Layer I 288k: (12 × 288000 / 44100) × 4
    ASSERT_TRUE(h);
    EXPECT_EQ(h->frameLength, 312);
    EXPECT_EQ(h->samplesPerFrame(), 384);
    // Each of these seven headers must be refused; on failure the second and third bytes are
    // printed in hex to show which one passed.
    for (const char* bad : {"\xFF\xFB\xF0\x64", "\xFF\xFB\x00\x64", "\xFF\xFB\x9C\x64", "\xFF\xF9\x90\x64",
                            "\xFF\xEB\x90\x64", "\xFE\xFB\x90\x64", "\xFF\x7B\x90\x64"})
        EXPECT_FALSE(parse(bad)) << std::hex << (0xFF & bad[1]) << " " << (0xFF & bad[2]);
}

} // namespace
