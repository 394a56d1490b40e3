// FLAC, Ogg Vorbis, Opus and AIFF files reaching the CD layout: chosen by
// extension, typed by their contents, named by their tags.
#include <gtest/gtest.h>

#include "audio/audio_messages.h"
#include "base/text_lookup.h"
#include "layout/file_inspection.h"
#include "layout/general_properties.h"
#include "layout/layout_messages.h"
#include "layout/track_list_model.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

using testsupport::WaveSpec;

class SoundFileTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sources are made with external encoders, so the test is skipped where they are
        // missing.
        if (!testsupport::haveSoundFileTools())
            GTEST_SKIP() << "flac, vorbis-tools, opus-tools and sox make the sources";
    }

    std::string make(const std::string& name, const WaveSpec& spec, const testsupport::SourceTags& tags = {})
    {
        // Samples are written to a WAV source first and then encoded into the file called name.
        const auto source = dir / (name + ".source.wav");
        testsupport::writeWaveSamples(source, spec, testsupport::musicSamples(spec));
        EXPECT_TRUE(testsupport::encodeWave(source, dir / name, tags));
        return (dir / name).string();
    }

    InspectionResult inspect(const std::string& path, const std::string& artist = {}, const std::string& album = {})
    {
        AddRequest request;
        request.path = path;
        request.artist = artist;
        request.album = album;
        // The request is always checked, so an added row's initiallyChecked must come back true.
        request.checked = true;
        return inspectFile(request, texts);
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
};

TEST_F(SoundFileTrackTest, RowsTakeTagsTypeFormatAndExactLength)
{
    // The uppercase ".FLAC" extension is still accepted. The tags passed here are meant to win
    // over the request's artist and album.
    const std::string tagged = make("tagged.FLAC", {96000, 2, 24, 96000 * 3}, {"Title", "Artist", "Album"});
    InspectionResult r = inspect(tagged, "Request Artist", "Request Album");
    ASSERT_EQ(r.outcome, InspectionResult::Outcome::Added) << r.error;
    EXPECT_EQ(r.item.title, "Title");
    EXPECT_EQ(r.item.artist, "Artist");
    EXPECT_EQ(r.item.album, "Album");
    EXPECT_EQ(r.item.fileType, FileType::Flac);
    EXPECT_EQ(r.item.formatDescription, "FLAC 24 bit 96000Hz Stereo");
    EXPECT_EQ(r.item.byteLength, 4u * disc::kBytesPerSecond);
    EXPECT_TRUE(r.item.lengthExact);
    EXPECT_TRUE(r.item.stereo);
    EXPECT_EQ(r.item.sampleRate, 96000u);
    EXPECT_TRUE(r.item.initiallyChecked);

    // Without tags: the title from the file name, artist and album from the request.
    r = inspect(make("Plain Song.aiff", {22050, 1, 16, 22050}), "Request Artist", "Request Album");
    ASSERT_EQ(r.outcome, InspectionResult::Outcome::Added) << r.error;
    EXPECT_EQ(r.item.title, "Plain Song");
    EXPECT_EQ(r.item.artist, "Request Artist");
    EXPECT_EQ(r.item.album, "Request Album");
    EXPECT_EQ(r.item.fileType, FileType::Aiff);
    EXPECT_FALSE(r.item.stereo);

    // The contents decide the type: an Opus stream named .ogg is an Opus track.
    const std::string opus = make("voice.opus", {48000, 1, 16, 4800});
    // The rename leaves the contents as Opus, and the type must follow the contents rather than
    // the ".ogg" name.
    std::filesystem::rename(opus, dir / "voice.ogg");
    r = inspect((dir / "voice.ogg").string());
    ASSERT_EQ(r.outcome, InspectionResult::Outcome::Added) << r.error;
    EXPECT_EQ(r.item.fileType, FileType::Opus);
    EXPECT_EQ(r.item.formatDescription, "Opus 48000Hz Mono");
}

TEST_F(SoundFileTrackTest, DamagedAndManyChannelFilesAreRefusedWhenAdded)
{
    const std::string six = make("surround.flac", {48000, 6, 16, 4800});
    // The file opens with the FLAC marker followed by filler, so it passes the extension check and
    // fails when it is read.
    testsupport::writeFile(dir / "broken.flac", std::string("fLaC\x00\x00\x00\x22", 8) + std::string(500, '\x11'));
    testsupport::writeFile(dir / "music.wma", "not ours");
    const auto broken = (dir / "broken.flac").string();
    const auto wma = (dir / "music.wma").string();
    // Each expected message is built from the same text id with the path, so the wording is
    // compared exactly.
    const std::pair<std::string, std::string> cases[] = {
        {six, texts.format(audio::kTextWaveTooManyChannels, six.c_str(), 6)},
        {broken, texts.format(audio::kTextSoundFileUnreadable, broken.c_str())},
        {wma, texts.format(kTextUnsupportedFormat, wma.c_str())},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        const InspectionResult r = inspect(path);
        EXPECT_EQ(r.outcome, InspectionResult::Outcome::Failed);
        EXPECT_EQ(r.error, message);
    }
}

TEST(SupportedAudioFiles, ByExtensionInAnyCase)
{
    for (const char* path : {"/m/a.wav", "/m/b.MP3", "/m/c.flac", "/m/d.Ogg", "/m/e.oga", "/m/f.OPUS", "/m/g.aif",
                             "/m/h.aiff", "/m/i.AIFC", "x.flac"})
        EXPECT_TRUE(isSupportedAudioFile(path)) << path;
    // A name that is only ".flac", an extension on a folder, and a later extension such as ".txt"
    // all fail the check.
    for (const char* path : {"/m/a.wma", "/m/README", "/m/.flac", "/m.flac/cover", "/m/song.flac.txt", ""})
        EXPECT_FALSE(isSupportedAudioFile(path)) << path;
    EXPECT_EQ(audioFileExtensions(),
              (std::vector<std::string>{"wav", "mp3", "flac", "ogg", "oga", "opus", "aif", "aiff", "aifc"}));
    // The sound-file list is the full list without wav and mp3, and it keeps the same order.
    EXPECT_EQ(soundFileExtensions(), (std::vector<std::string>{"flac", "ogg", "oga", "opus", "aif", "aiff", "aifc"}));
}

TEST(GeneralProperties, TheNewTypesNameTheirFormat)
{
    testsupport::TempDir dir;
    base::TextLookup texts;
    TrackListModel model(texts);
    testsupport::writeFile(dir / "any", "bytes");
    const std::pair<FileType, std::pair<const char*, const char*>> cases[] = {
        {FileType::Flac, {"FLAC audio file", "PCM Info:"}},
        {FileType::Aiff, {"AIFF audio file", "PCM Info:"}},
        {FileType::OggVorbis, {"Ogg Vorbis audio file", "Codec Info:"}},
        {FileType::Opus, {"Opus audio file", "Codec Info:"}},
    };
    for (const auto& [type, expected] : cases) {
        TrackItem item;
        item.path = (dir / "any").string();
        item.fileType = type;
        item.lengthExact = true;
        // Rows accumulate in one model, so rowCount() - 1 is always the row just added. Its path
        // names a file that exists.
        model.insertRow(item);
        const GeneralPropertiesResult r = generalProperties(model, model.rowCount() - 1, texts);
        ASSERT_TRUE(r.page) << r.error;
        EXPECT_EQ(r.page->type, expected.first);
        // FLAC and AIFF are captioned as PCM, while Ogg Vorbis and Opus are captioned as codecs.
        EXPECT_EQ(r.page->formatCaption, expected.second);
    }
}

} // namespace
} // namespace layout
