// Disc images as rippers write them: cue sheets over WAVE, FLAC and AIFF
// files (one for the album or one per track with the gaps appended),
// BINARY and MOTOROLA files, PREGAP and POSTGAP, FLAGS, CD-TEXT from the
// cue in UTF-8 or Latin-1; each loaded and read back block by block.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "base/text_lookup.h"
#include "drive_fixture.h"
#include "vdrive/cd_text_packs.h"
#include "vdrive/cue_image_loader.h"

namespace {

using namespace mmctest;

// One CD audio block: 588 stereo frames × 2 channels × 2 bytes = 2352 bytes.
constexpr int kBlock = 2352;
constexpr int kSamples = 588;

// Stereo samples that tell their position: left s, right -s (mod 2^15).
std::vector<short> samplesFrom(long long first, long long count)
{
    std::vector<short> out;
    for (long long s = first; s < first + count; ++s) {
        // s % 30000 + 1 keeps each value in 1..30000 (and -1..-30000 on the right channel), so no
        // written sample is 0 and silence padding can be told apart from file data.
        out.push_back(static_cast<short>(s % 30000 + 1));
        out.push_back(static_cast<short>(-(s % 30000) - 1));
    }
    return out;
}

// The same samples as the disc holds them: 16-bit little-endian.
Bytes discBytes(const std::vector<short>& samples)
{
    Bytes out;
    for (short v : samples) {
        // The unsigned cast keeps the two's-complement bits, which are then stored low byte first.
        auto u = static_cast<std::uint16_t>(v);
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

void writeAudioFile(const std::filesystem::path& file, int format, const std::vector<short>& samples, int rate = 44100)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    // An ASSERT here returns only from this helper, not from the calling test.
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    // sf_writef_short counts frames, so the sample count is halved for two channels.
    ASSERT_EQ(sf_writef_short(out, samples.data(), static_cast<sf_count_t>(samples.size() / 2)),
              static_cast<sf_count_t>(samples.size() / 2));
    sf_close(out);
}

struct Loaded : DriveFixture {
    explicit Loaded(const std::string& cueText, const std::string& name = "album.cue")
    {
        testsupport::writeFile(dir / name, cueText);
        start();
        // This insert fails when a test writes the image's audio files only after construction;
        // such tests write them and insert again.
        error = drive->insertImage(dir / name);
        host->testUnitReady(); // the new medium's attention
    }
    // Every block of the disc from `from` to the lead-out.
    Bytes readAll(int from, int leadOut)
    {
        // READ CD from `from` for leadOut − from blocks, into a buffer sized exactly for them.
        Answer a = host->in(cdbReadCd(from, leadOut - from), static_cast<std::size_t>(leadOut - from) * kBlock);
        EXPECT_TRUE(a.good()) << a.sense();
        return a.data;
    }
    // Empty when the last insertImage succeeded; otherwise it holds the reason it failed.
    std::optional<vdrive::ImageError> error;
};

TEST(CueAlbum, OneAudioFileForTheAlbumInEveryFormatLibsndfileReads)
{
    struct Case {
        const char* file;
        const char* type;
        int format;
    };
    const Case cases[] = {
        {"album.wav", "WAVE", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"album.flac", "WAVE", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"album.aiff", "AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    };
    // 600 blocks × 588 frames = 352,800 stereo frames.
    const long long blocks = 600;
    const auto samples = samplesFrom(0, blocks * kSamples);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded f(std::string("PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"") + c.file + "\" " + c.type
                 + "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n    FLAGS DCP PRE\n    INDEX 00 00:03:00\n    INDEX 01 00:04:00\n"
                   "  TRACK 03 AUDIO\n    INDEX 01 00:06:00\n    INDEX 02 00:07:00\n");
        writeAudioFile(f.dir / c.file, c.format, samples);
        f.error = f.drive->insertImage(f.dir / "album.cue");
        ASSERT_FALSE(f.error) << f.error->argument;
        f.host->testUnitReady();
        EXPECT_EQ(f.readAll(0, 600), discBytes(samples));
        Answer toc = f.host->in(cdbReadToc(false, 0, 804), 804);
        ASSERT_TRUE(toc.good());
        // Length 34 = 2 + four 8-byte descriptors. INDEX 01 at 00:04:00 is 4 × 75 = 300 blocks and
        // 00:06:00 is 450. The lead-out comes after the 600 blocks of audio. INDEX 02 of track 3
        // adds no TOC entry.
        EXPECT_EQ(toc.data, (Bytes{0, 34, 1, 3,                          //
                                   0, 0x10, 1, 0, 0, 0, 0, 0,            //
                                   0, 0x13, 2, 0, 0, 0, 1, 44,           // 300, copy permitted, pre-emphasis
                                   0, 0x10, 3, 0, 0, 0, 1, 194,          // 450
                                   0, 0x10, 0xAA, 0, 0, 0, 2, 88}));     // 600
    }
}

TEST(CueAlbum, OneFilePerTrackWithTheGapsAppended)
{
    Loaded f("FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
             "  TRACK 02 AUDIO\n    INDEX 00 00:02:00\n"
             "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"
             "FILE \"03.flac\" WAVE\n  TRACK 03 AUDIO\n    PREGAP 00:01:00\n    INDEX 01 00:00:00\n",
             "split.cue");
    // 01.wav holds 200 blocks: track 1 runs until track 2's INDEX 00 at 00:02:00, which is block
    // 150, and is followed by 50 blocks of track 2's pregap.
    const auto one = samplesFrom(0, 200 * kSamples);     // track 1 and track 2's pre-gap
    // 100 blocks less 100 frames, so the last block of the file is only partly filled.
    const auto two = samplesFrom(50000, 100 * kSamples - 100); // ends inside a block
    const auto three = samplesFrom(90000, 80 * kSamples);
    writeAudioFile(f.dir / "01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, one);
    writeAudioFile(f.dir / "02.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, two);
    writeAudioFile(f.dir / "03.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, three);
    auto load = vdrive::loadCueImage(f.dir / "split.cue");
    ASSERT_TRUE(load.image) << load.error->argument;
    const auto& tracks = load.image->layout.tracks;
    // Track 2's pregap starts at 150, and its INDEX 01 at the first block of 02.wav, block 200.
    EXPECT_EQ(tracks[1].pregapStart, 150);
    EXPECT_EQ(tracks[1].start, 200);
    // 02.wav rounds up to 100 blocks and ends at 300; PREGAP 00:01:00 adds 75 generated blocks, so
    // track 3 starts at 375, and its 80 blocks end at 455.
    EXPECT_EQ(tracks[2].pregapStart, 300); // the last block of 02.wav is padded with silence
    EXPECT_EQ(tracks[2].start, 375);
    EXPECT_EQ(load.image->layout.leadOut, 455);

    ASSERT_FALSE(f.drive->insertImage(f.dir / "split.cue"));
    f.host->testUnitReady();
    Bytes expected = discBytes(one);
    Bytes second = discBytes(two);
    second.resize(100 * kBlock, 0);
    expected.insert(expected.end(), second.begin(), second.end());
    // The PREGAP blocks are silence and are not read from any file.
    expected.insert(expected.end(), 75 * kBlock, 0);
    Bytes third = discBytes(three);
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(f.readAll(0, 455), expected);
}

TEST(CueAlbum, BinaryAndMotorolaFilesAndTheirByteOrder)
{
    Bytes little = discBytes(samplesFrom(0, 100 * kSamples));
    Bytes big = little;
    // MOTOROLA data is big-endian, so track 2's file holds each sample's two bytes swapped, and
    // reading it back must restore the little-endian order.
    for (std::size_t i = 0; i + 1 < big.size(); i += 2)
        std::swap(big[i], big[i + 1]);
    Loaded f("FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
             "FILE \"b.bin\" MOTOROLA\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n    POSTGAP 00:00:10\n",
             "two.cue");
    testsupport::writeFile(f.dir / "a.bin", std::string(little.begin(), little.end()));
    testsupport::writeFile(f.dir / "b.bin", std::string(big.begin(), big.end()));
    ASSERT_FALSE(f.drive->insertImage(f.dir / "two.cue"));
    f.host->testUnitReady();
    Bytes expected = little;
    expected.insert(expected.end(), 150 * kBlock, 0);
    expected.insert(expected.end(), little.begin(), little.end());
    expected.insert(expected.end(), 10 * kBlock, 0);
    // 100 + 150 of pregap + 100 + 10 of postgap = 360 blocks before the lead-out.
    EXPECT_EQ(f.readAll(0, 360), expected);
    // 05/21/00 means the address is out of range: the lead-out block itself cannot be read.
    EXPECT_EQ(f.host->in(cdbReadCd(360, 1), kBlock).sense(), "05/21/00"); // the lead-out
}

TEST(CueAlbum, CdTextComesFromTheCueInUtf8OrLatin1)
{
    struct Case {
        std::string cue;
    };
    const std::string body = "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Caf\xC3\xA9\"\n"
                              "    SONGWRITER \"S\xC3\xB8ren\"\n    INDEX 01 00:00:00\n";
    std::string latin1 = "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Caf\xE9\"\n"
                         "    SONGWRITER \"S\xF8ren\"\n    INDEX 01 00:00:00\n";
    // Three encodings of the same text: plain UTF-8, UTF-8 behind a byte order mark, and Latin-1;
    // each must come out as the same UTF-8 strings.
    for (const std::string& cue : {body, "\xEF\xBB\xBF" + body, latin1}) {
        SCOPED_TRACE(cue.substr(0, 3) == "\xEF\xBB\xBF" ? "BOM" : cue == latin1 ? "Latin-1" : "UTF-8");
        testsupport::TempDir dir;
        testsupport::writeFile(dir / "a.bin", std::string(10 * kBlock, '\0'));
        testsupport::writeFile(dir / "t.cue", cue);
        auto load = vdrive::loadCueImage(dir / "t.cue");
        ASSERT_TRUE(load.image);
        EXPECT_EQ(load.image->layout.tracks[0].title, "Caf\xC3\xA9");
        EXPECT_EQ(load.image->layout.tracks[0].songwriter, "S\xC3\xB8ren");
        auto packs = vdrive::buildCdTextPacks(load.image->layout);
        bool songwriterPack = false;
        for (const auto& p : packs)
            songwriterPack = songwriterPack || p[0] == 0x82;
        EXPECT_TRUE(songwriterPack);
        // Decoding the built packs must give back the title of track 1.
        EXPECT_EQ(vdrive::decodeCdText(packs).trackTitles.at(1), "Caf\xC3\xA9");
    }
}

TEST(CueAlbum, BadImagesAreRefusedWithTheLineAndTheReason)
{
    struct Case {
        const char* cue;
        const char* message;
    };
    // Each message must contain the expected part. The causes are a missing file, an index past
    // a.wav's 300 blocks (00:09:00 is block 675), index times that go backwards, and a data track.
    // The rest are a 22050 Hz file, an unknown file type, track 100, and a TRACK before any FILE.
    const Case cases[] = {
        {"FILE \"gone.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: cannot open the binary file"},
        {"FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:09:00\n",
         "line 5: the file"},
        {"FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
         "line 5: index times must increase"},
        {"FILE \"a.wav\" WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", "line 2: only AUDIO tracks can be read"},
        {"FILE \"slow.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "is not audio as on a CD"},
        {"FILE \"a.wav\" OGG\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: unknown FILE type"},
        {"FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 100 AUDIO\n", "line 4: an audio CD has at most 99"},
        {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: malformed line"},
    };
    base::TextLookup texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cue);
        testsupport::TempDir dir;
        // Both audio files are written for every case, so each cue can refer to either; slow.wav
        // differs only in its 22050 Hz sample rate.
        writeAudioFile(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, samplesFrom(0, 300 * kSamples));
        writeAudioFile(dir / "slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, samplesFrom(0, 300 * kSamples), 22050);
        testsupport::writeFile(dir / "bad.cue", c.cue);
        auto load = vdrive::loadCueImage(dir / "bad.cue");
        ASSERT_FALSE(load.image);
        // The error becomes readable text through the text lookup, and only a fragment of that
        // text is compared.
        std::string message = vdrive::describeImageError(*load.error, texts);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

} // namespace
