// FLAC, Ogg Vorbis, Opus and AIFF sources through libsndfile: inspection,
// exact reading, the dither, the producer and the peak scan, on files made
// by the formats' own Debian tools.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

#include "audio/audio_messages.h"
#include "audio/peak_scan.h"
#include "audio/producers.h"
#include "audio/sound_file.h"
#include "audio/sound_file_info.h"
#include "audio_test_support.h"
#include "base/recording_notifier.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace {

using audio::FileType;
using audiotest::CollectingSink;
using testsupport::WaveSpec;

// Each test gets its own temporary directory in dir, where the sources are made. The test compares
// r.message and notifier texts with what texts formats, so the wording is checked without copying
// it into the test.
class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the whole test body, so every test of this fixture is skipped
        // unless all the encoders and sox are installed.
        if (!testsupport::haveSoundFileTools())
            GTEST_SKIP() << "flac, vorbis-tools, opus-tools and sox make the sources";
    }

    // Encodes music-like samples of the spec into name's format.
    std::filesystem::path make(const std::string& name, const WaveSpec& spec, const testsupport::SourceTags& tags = {})
    {
        // The samples are first written as a WAVE file next to the target; encodeWave then turns
        // that file into the format that name asks for.
        const auto source = dir / (name + ".source.wav");
        testsupport::writeWaveSamples(source, spec, testsupport::musicSamples(spec));
        const auto path = dir / name;
        // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT; the
        // path is still returned, so a failed encode also shows up as a failed inspection or read
        // in the caller.
        EXPECT_TRUE(testsupport::encodeWave(source, path, tags)) << name;
        return path;
    }

    // Every sample of the file as the producers read it.
    std::vector<std::int16_t> readAll(const std::filesystem::path& path)
    {
        audio::SoundFile file(path);
        EXPECT_TRUE(file.ok());
        std::vector<std::int16_t> all;
        std::vector<std::int16_t> buffer(4096 * 2);
        // read returns an optional frame count: an empty optional is a failure and zero is the end
        // of the stream, and either one stops the loop; only the frames read are appended, as
        // channels × frames samples.
        while (file.ok()) {
            const auto got = file.read(buffer);
            EXPECT_TRUE(got);
            if (!got || *got == 0)
                break;
            all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<long>(*got * file.format().channels));
        }
        return all;
    }

    // Frames the tool's own decoder gives (its 16-bit WAVE output read by sox).
    std::size_t decodedFrames(const std::string& command, const std::filesystem::path& out, int channels)
    {
        // Decoder messages on stderr are thrown away; only the exit status and the WAVE file it
        // writes matter.
        EXPECT_TRUE(testsupport::run(command + " 2>/dev/null")) << command;
        const auto samples = testsupport::soxSamples(out);
        EXPECT_TRUE(samples);
        // sox gives interleaved samples, so frames are samples divided by channels; a failed read
        // gives 0 frames, so the caller's comparison fails instead of using an empty optional.
        return samples ? samples->size() / static_cast<std::size_t>(channels) : 0;
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
};

// The whole-second rule: (trunc(frames × 4 × 44,100 / rate) div 176,400 + 1) × 176,400.
std::uint32_t wholeSeconds(std::uint64_t frames, std::uint32_t rate)
{
    // frames × 4 is taken in 64 bits before the double multiply, so long files do not overflow.
    // For example, 192,005 frames at 96,000 Hz give trunc(768,020 × 0.459375) = 352,809 bytes;
    // 352,809 div 176,400 = 2, so the length is 3 × 176,400.
    const auto bytes = static_cast<std::uint64_t>(static_cast<double>(frames * 4) * 44100.0 / rate);
    // The +1 adds a second even to an exact multiple: 44,100 frames at 44,100 Hz give 176,400
    // bytes, 1 + 1 = 2 seconds, 352,800.
    return static_cast<std::uint32_t>((bytes / 176400 + 1) * 176400);
}

TEST_F(SoundFileTest, InspectionTakesTypeRateChannelsDepthAndExactLength)
{
    struct Case {
        const char* name;
        WaveSpec spec;
        FileType type;
        std::uint32_t byteLength;
        const char* description;
    };
    // cd.flac: 133,300 frames × 4 = 533,200 bytes, div 176,400 = 3, so 4 seconds; SONG.AIF: 4,800
    // frames at 48 kHz give 17,640 bytes, div 176,400 = 0, so one second. The upper-case name
    // checks that the .AIF extension is still taken as AIFF.
    const Case cases[] = {
        {"cd.flac", {44100, 2, 16, 44100 * 3 + 1000}, FileType::Flac, 4 * 176400, "FLAC 16 bit 44100Hz Stereo"},
        // trunc(192,005 × 4 × 0.459375) = 352,809: two seconds and a bit.
        {"hires.flac", {96000, 2, 24, 96000 * 2 + 5}, FileType::Flac, 3 * 176400, "FLAC 24 bit 96000Hz Stereo"},
        // Exactly one second of audio: one second more, as for every source.
        {"mono.flac", {22050, 1, 16, 22050}, FileType::Flac, 2 * 176400, "FLAC 16 bit 22050Hz Mono"},
        {"song.aiff", {44100, 2, 16, 44100 * 2 + 1}, FileType::Aiff, 3 * 176400, "AIFF 16 bit 44100Hz Stereo"},
        {"SONG.AIF", {48000, 1, 24, 4800}, FileType::Aiff, 176400, "AIFF 24 bit 48000Hz Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = make(c.name, c.spec);
        const audio::SoundFileInspection r = audio::inspectSoundFile(path, texts);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.info.fileType, c.type);
        EXPECT_EQ(r.info.frames, c.spec.frames);
        EXPECT_EQ(r.info.byteLength, c.byteLength);
        EXPECT_EQ(r.info.sampleRate, c.spec.sampleRate);
        EXPECT_EQ(r.info.stereo, c.spec.channels == 2);
        EXPECT_EQ(r.info.bitsPerSample, c.spec.bitsPerSample);
        EXPECT_EQ(r.info.formatDescription, c.description);
    }
}

TEST_F(SoundFileTest, VorbisAndOpusLastAsLongAsTheirOwnDecodersSay)
{
    // 110,327 frames: two and a half seconds and 77 frames, so the length is not a whole number of
    // encoder blocks.
    const WaveSpec spec{44100, 2, 16, 44100 * 5 / 2 + 77};
    const auto vorbis = make("song.ogg", spec);
    const auto opus = make("song.opus", spec);
    const std::size_t vorbisFrames =
        decodedFrames("oggdec -Q -o " + testsupport::shellQuoted(dir / "oggdec.wav") + " "
                          + testsupport::shellQuoted(vorbis),
                      dir / "oggdec.wav", 2);
    // libsndfile decodes this Opus stream at 48 kHz, as opusdec does.
    const std::size_t opusFrames = decodedFrames("opusdec --quiet --rate 48000 " + testsupport::shellQuoted(opus) + " "
                                                     + testsupport::shellQuoted(dir / "opusdec.wav"),
                                                 dir / "opusdec.wav", 2);
    // Only Vorbis is held to the source length; the Opus stream is compared with what opusdec
    // gives at 48 kHz, since its frames are at another rate than the source.
    EXPECT_EQ(vorbisFrames, spec.frames);
    struct Case {
        std::filesystem::path path;
        std::size_t frames;
        std::uint32_t rate;
        FileType type;
        const char* description;
    };
    const Case cases[] = {
        {vorbis, vorbisFrames, 44100, FileType::OggVorbis, "Ogg Vorbis 44100Hz Stereo"},
        {opus, opusFrames, 48000, FileType::Opus, "Opus 48000Hz Stereo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const audio::SoundFileInspection r = audio::inspectSoundFile(c.path, texts);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.info.fileType, c.type);
        EXPECT_EQ(r.info.frames, c.frames);
        EXPECT_EQ(r.info.sampleRate, c.rate);
        // Compressed formats report no sample depth, and their descriptions leave the bit count
        // out.
        EXPECT_EQ(r.info.bitsPerSample, 0);
        EXPECT_EQ(r.info.byteLength, wholeSeconds(c.frames, c.rate));
        EXPECT_EQ(r.info.formatDescription, c.description);
        // readAll returns interleaved stereo samples, hence twice the frames.
        EXPECT_EQ(readAll(c.path).size(), c.frames * 2);
    }
}

TEST_F(SoundFileTest, AnOggStreamCutShortIsCountedByDecodingIt)
{
    const auto whole = make("whole.ogg", {44100, 2, 16, 44100 * 3});
    const std::string bytes = testsupport::readFile(whole);
    // Keeping the first half of the bytes drops the stream's end, so the file no longer states its
    // total length.
    testsupport::writeFile(dir / "cut.ogg", bytes.substr(0, bytes.size() / 2));
    audio::SoundFile file(dir / "cut.ogg");
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file.format().statedFrames); // libsndfile finds no last granule
    const audio::SoundFileInspection r = audio::inspectSoundFile(dir / "cut.ogg", texts);
    ASSERT_TRUE(r.ok()) << r.message;
    const std::size_t frames = readAll(dir / "cut.ogg").size() / 2;
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, 44100u * 3);
    // With no stated length, inspection must count the frames by decoding; the result must equal
    // what a full read yields, and the disc length follows the same whole-second rule.
    EXPECT_EQ(r.info.frames, frames);
    EXPECT_EQ(r.info.byteLength, wholeSeconds(frames, 44100));
}

TEST_F(SoundFileTest, SixteenBitsAndLessAreReadExactly)
{
    const WaveSpec specs[] = {
        {44100, 2, 16, 44100 + 333},
        {22050, 1, 16, 22050},
        {8000, 1, 8, 8000}, // 8 bits: each value moved to the top byte
    };
    for (const WaveSpec& spec : specs) {
        // AIFF holds big-endian samples: libsndfile turns them round.
        for (const char* name : {"exact.flac", "exact.aiff"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(spec.bitsPerSample) + " bits");
            const auto path = make(name, spec);
            std::vector<std::int16_t> expected;
            for (const std::int32_t s : testsupport::musicSamples(spec))
                expected.push_back(static_cast<std::int16_t>(s * (1 << (16 - spec.bitsPerSample))));
            EXPECT_EQ(readAll(path), expected);
            // At 16 bits or fewer no dither is applied, so the samples above can match exactly.
            EXPECT_FALSE(audio::SoundFile(path).format().dithered);
        }
    }
    // Some taggers put an ID3v2 tag in front of a FLAC stream.
    const WaveSpec spec = specs[0];
    const auto flac = make("tagged-in-front.flac", spec);
    // An ID3v2 header of ten bytes and a tag body of 32 zero bytes are put in front of the FLAC
    // signature; the read must skip them and still give the samples unchanged.
    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(32, '\0');
    testsupport::writeFile(flac, id3 + testsupport::readFile(flac));
    const auto samples = readAll(flac);
    const auto expected = testsupport::musicSamples(spec);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin(), expected.end()));
}

TEST_F(SoundFileTest, MoreThanSixteenBitsAreDitheredAroundTheRoundedValue)
{
    const WaveSpec spec{44100, 2, 24, 44100 * 2};
    const auto path = make("deep.flac", spec);
    // The copy has the same bytes under another name and is used at the end to show that the noise
    // depends on the file.
    std::filesystem::copy_file(path, dir / "same-audio-elsewhere.flac");
    const auto source = testsupport::musicSamples(spec);
    const auto samples = readAll(path);
    ASSERT_EQ(samples.size(), source.size());
    EXPECT_TRUE(audio::SoundFile(path).format().dithered);

    double sum = 0;
    double squares = 0;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // 24-bit values divided by 256 are the exact value in 16-bit steps; the error is measured
        // against that, not against the rounded value.
        const double exact = source[i] / 256.0; // in 16-bit units
        const double error = samples[i] - exact;
        const long offRounded = samples[i] - std::lround(exact);
        // Dither may move a sample at most one step away from plain rounding.
        ASSERT_LE(std::abs(offRounded), 1) << i;
        moved += offRounded != 0;
        sum += error;
        squares += error * error;
    }
    const double n = static_cast<double>(source.size());
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.01);
    // TPDF dither: the total error's variance is 1/12 + 2/12 of an LSB², whatever the signal.
    EXPECT_NEAR(squares / n - mean * mean, 0.25, 0.02);
    // More than a tenth of the samples must differ from plain rounding, which shows that noise was
    // really added and not just rounding.
    EXPECT_GT(moved, source.size() / 10);

    // The same file gives the same samples; the same audio under another
    // name gets other noise, with the same statistics.
    EXPECT_EQ(readAll(path), samples);
    // The copy's samples must differ, so the noise depends on the file's path and not only on its
    // audio.
    EXPECT_NE(readAll(dir / "same-audio-elsewhere.flac"), samples);
}

TEST_F(SoundFileTest, FilesThatCannotBeUsedAreRefusedWithTheirMessage)
{
    const auto six = make("six.flac", {44100, 6, 16, 4410});
    // A valid FLAC signature followed only by filler bytes: the file opens, but its stream cannot
    // be read.
    testsupport::writeFile(dir / "damaged.flac", "fLaC\x00\x00\x00\x22" + std::string(3000, '\x5A'));
    testsupport::writeFile(dir / "notes.ogg", "These are not Ogg pages at all, just some words.");
    {
        // A Sun/NeXT file: libsndfile reads it, the layout does not take it.
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_AU | SF_FORMAT_PCM_16;
        // The .flac name is deliberate: libsndfile goes by the file's content, so the file opens
        // and is then refused for its format.
        SNDFILE* au = sf_open((dir / "sun.flac").c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(au);
        const std::vector<short> silence(200, 0);
        sf_writef_short(au, silence.data(), 100);
        sf_close(au);
    }
    // A directory with a sound file's name must fail like a missing file, with the open-failure
    // message.
    std::filesystem::create_directory(dir / "folder.flac");
    struct Case {
        const char* name;
        std::string message;
    };
    // The expected messages contain the full path as a string, built the same way inspectSoundFile
    // receives it.
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const Case cases[] = {
        {"missing.flac", texts.format(audio::kTextCantOpenFileLine, at("missing.flac").c_str())},
        {"folder.flac", texts.format(audio::kTextCantOpenFileLine, at("folder.flac").c_str())},
        {"damaged.flac", texts.format(audio::kTextSoundFileUnreadable, at("damaged.flac").c_str())},
        {"notes.ogg", texts.format(audio::kTextSoundFileUnreadable, at("notes.ogg").c_str())},
        {"sun.flac", texts.format(audio::kTextUnsupportedFormat, at("sun.flac").c_str())},
        {"six.flac", texts.format(audio::kTextWaveTooManyChannels, six.c_str(), 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const audio::SoundFileInspection r = audio::inspectSoundFile(dir / c.name, texts);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(SoundFileTest, TagsGiveTitleArtistAndAlbum)
{
    const WaveSpec spec{44100, 2, 16, 4410};
    // The title carries a UTF-8 é, so non-ASCII tag bytes must come through unchanged.
    const testsupport::SourceTags tags{"Caf\xC3\xA9 Song", "The Band", "First Album"};
    for (const char* name : {"tagged.flac", "tagged.ogg", "tagged.opus"}) {
        SCOPED_TRACE(name);
        const audio::SoundFileInspection r = audio::inspectSoundFile(make(name, spec, tags), texts);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.info.title, tags.title);
        EXPECT_EQ(r.info.artist, tags.artist);
        EXPECT_EQ(r.info.album, tags.album);
    }
    // An untagged AIFF gives empty strings, not an error.
    const audio::SoundFileInspection plain = audio::inspectSoundFile(make("plain.aiff", spec), texts);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.info.title, "");
    EXPECT_EQ(plain.info.artist, "");
}

struct ProducerRun {
    bool ok = false;
    std::vector<base::Message> messages;
};

// Each run gets a fresh RecordingNotifier and default texts, so the messages returned belong to
// this track alone; only the start position is set among the producer options.
ProducerRun produce(audio::FileType type, const std::filesystem::path& path, CollectingSink& sink,
                    std::uint64_t startPosition = 0)
{
    base::RecordingNotifier notifier;
    const base::TextLookup texts;
    ProducerRun r;
    audio::ProducerOptions options;
    options.startPosition = startPosition;
    r.ok = audio::produceTrack(type, path, sink, {notifier, texts}, options);
    r.messages = notifier.messages();
    return r;
}

TEST_F(SoundFileTest, ProducerEmitsWholeSecondsThenThePartialOne)
{
    const WaveSpec spec{44100, 2, 16, 44100 * 3 + 1000};
    const auto path = make("three.flac", spec);
    CollectingSink sink;
    const ProducerRun r = produce(FileType::Flac, path, sink);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    // Three data blocks and one end block: the track end must come last and must follow the data.
    ASSERT_EQ(sink.blocks.size(), 4u);
    EXPECT_EQ(sink.count(audio::BLOCK_DATA), 3);
    EXPECT_EQ(sink.blocks.back()->kind, audio::BLOCK_TRACK_END);
    auto samples = sink.samples();
    const auto expected = testsupport::musicSamples(spec);
    // Past the source's samples the output holds only zeros, so the partial last second is filled
    // with silence.
    EXPECT_TRUE(std::all_of(samples.begin() + static_cast<long>(expected.size()), samples.end(),
                            [](std::int16_t s) { return s == 0; }));
    samples.resize(expected.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin()));

    // 96 kHz, 24 bits: converted to 44,100 Hz, and the same bytes every time.
    const auto hires = make("hires.flac", {96000, 2, 24, 96000 * 2 + 4800});
    CollectingSink first;
    CollectingSink second;
    ASSERT_TRUE(produce(FileType::Flac, hires, first).ok);
    ASSERT_TRUE(produce(FileType::Flac, hires, second).ok);
    EXPECT_EQ(first.count(audio::BLOCK_DATA), 2);
    EXPECT_EQ(first.blocks.size(), 3u);
    EXPECT_EQ(first.samples(), second.samples());
}

// The player starts a track at a position: the samples from there on, as a
// start from the beginning gives them, for FLAC (libFLAC's seek) and Ogg
// Vorbis and AIFF (libsndfile's); beyond the end nothing is produced.
TEST_F(SoundFileTest, AStartPositionSkipsToThatSampleOfTheSource)
{
    const WaveSpec spec{44100, 2, 16, 44100 * 4};
    // The position is in disc bytes, 4 per stereo frame: 176,400 is one second and 4 × 1,234 is
    // 1,234 frames; halving it gives the number of 16-bit values to skip.
    const std::uint64_t position = 176400 + 4 * 1234; // 1 s and 1,234 samples
    for (const char* name : {"seek.flac", "seek.aiff"}) {
        SCOPED_TRACE(name);
        const auto path = make(name, spec);
        const FileType type = std::string(name).ends_with("flac") ? FileType::Flac : FileType::Aiff;
        CollectingSink whole;
        CollectingSink later;
        ASSERT_TRUE(produce(type, path, whole).ok);
        ASSERT_TRUE(produce(type, path, later, position).ok);
        const auto all = whole.samples();
        const auto rest = later.samples();
        const std::size_t skipped = position / 2;
        // At least one more second of stereo values must follow the skip point, so the comparison
        // below stays inside all.
        ASSERT_GE(all.size(), skipped + 44100 * 2);
        EXPECT_TRUE(std::equal(all.begin() + static_cast<long>(skipped), all.begin() + static_cast<long>(skipped) + 44100 * 2,
                               rest.begin()));
    }
    const auto ogg = make("seek.ogg", spec);
    CollectingSink late;
    // Starting at 3 seconds of a 4-second file leaves one second of audio.
    EXPECT_TRUE(produce(FileType::OggVorbis, ogg, late, 176400 * 3).ok);
    EXPECT_EQ(late.count(audio::BLOCK_DATA), 1); // the last second only, then the track's end
    EXPECT_EQ(late.blocks.back()->kind, audio::BLOCK_TRACK_END);
    // A position past the audio (in the last, rounded-up second) just ends the track.
    CollectingSink beyond;
    // seek.flac from the loop is exactly 4 seconds, so its disc length rounds up to 5; a position
    // 1,000 frames into that fifth second lies past the audio.
    EXPECT_TRUE(produce(FileType::Flac, dir / "seek.flac", beyond, 176400 * 4 + 4000).ok);
    ASSERT_EQ(beyond.blocks.size(), 1u);
    EXPECT_EQ(beyond.blocks.back()->kind, audio::BLOCK_TRACK_END);
}

TEST_F(SoundFileTest, ADamagedStreamFailsTheTrackWithItsName)
{
    const WaveSpec spec{44100, 2, 16, 44100 * 4};
    // A FLAC frame overwritten in the middle: libFLAC loses sync.
    const auto flac = make("corrupt.flac", spec);
    // An Ogg page overwritten: libsndfile skips it without an error, and the
    // stream comes out shorter than it says.
    const auto vorbis = make("corrupt.ogg", spec);
    for (const auto& path : {flac, vorbis}) {
        std::string bytes = testsupport::readFile(path);
        // Sixteen bytes in the middle are flipped with XOR, leaving the header intact.
        for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
        testsupport::writeFile(path, bytes);
    }
    const std::pair<std::filesystem::path, FileType> cases[] = {{flac, FileType::Flac}, {vorbis, FileType::OggVorbis}};
    for (const auto& [path, type] : cases) {
        SCOPED_TRACE(path.filename().string());
        // Inspection reads only the header, so it still succeeds; the damage must be found while
        // producing.
        ASSERT_TRUE(audio::inspectSoundFile(path, texts).ok()); // the header is fine
        CollectingSink sink;
        const ProducerRun r = produce(type, path, sink);
        EXPECT_FALSE(r.ok);
        // A failed track sets the sink's stop event and never sends a track end.
        EXPECT_TRUE(sink.stop.isSet());
        EXPECT_EQ(sink.count(audio::BLOCK_TRACK_END), 0);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].id, audio::kMsgBurnFailed);
        // Exactly one burn-failed message, naming the file with the decode-error text.
        EXPECT_EQ(r.messages[0].text, texts.format(audio::kTextSoundFileDecodeError, path.c_str()));
    }
}

TEST_F(SoundFileTest, PeakScanReadsWhatTheProducerEmits)
{
    const WaveSpec spec{48000, 1, 24, 48000 * 2 + 100};
    const auto path = make("scan.aiff", spec);
    base::RecordingNotifier notifier;
    base::ManualResetEvent stop;
    std::uint64_t done = 0;
    // done is the progress counter that scanPeak updates; stop is shared with the second scan
    // below.
    audio::PeakScanJob job{notifier, texts, stop, done, 1000, audio::NormalizeSettings{}};
    const auto decision = audio::scanPeak(FileType::Aiff, path, job);
    ASSERT_TRUE(decision);
    const auto samples = readAll(path);
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_EQ(decision->peak, peak);
    // Progress counts the bytes the track takes on the disc: 2 s and 100 frames at 48 kHz.
    EXPECT_EQ(done, std::uint64_t{48000 * 2 + 100} * 176400 / 48000);
    EXPECT_FALSE(notifier.messagesWithId(audio::kMsgNormalizeProgress).empty());

    // A type no producer reads fails with the file's name.
    const auto failed = audio::scanPeak(FileType::None, path, job);
    EXPECT_FALSE(failed);
    // The failure sets the shared stop event and reports the burn failure with the
    // unsupported-format text.
    EXPECT_TRUE(stop.isSet());
    EXPECT_EQ(notifier.messagesWithId(audio::kMsgBurnFailed).back().text,
              texts.format(audio::kTextUnsupportedFormat, path.c_str()));
}

} // namespace
