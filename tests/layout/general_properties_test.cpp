/*
 * Tests the General page of a track's Properties. generalProperties reads a row of the
 * TrackListModel and the file on disk, and returns either a page of display strings or an error
 * text. The format line is built again from the current TextLookup each time the page opens, so it
 * does not keep the language the row was added in.
 */
#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "layout/file_inspection.h"
#include "layout/general_properties.h"
#include "layout/track_list_model.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

TEST(GeneralProperties, WaveFileShowsSizeLengthAndPcmInfo)
{
    testsupport::TempDir dir;
    base::TextLookup texts;
    TrackListModel model(texts);
    const std::string path = (dir / "tune.wav").string();
    // 441,000 frames of 16-bit stereo are 1,764,000 bytes of samples; the page's 1,764,044 bytes
    // leave 44 for the header.
    testsupport::writeWaveFile(path, {44100, 2, 16, 441000});

    TrackItem item;
    item.title = "tune";
    item.path = path;
    item.fileType = FileType::Wave;
    item.byteLength = 11 * disc::kBytesPerSecond;
    item.lengthExact = true;
    item.formatDescription = "44100hz, 16 Bits,  Stereo";
    model.insertRow(item);

    GeneralPropertiesResult r = generalProperties(model, 0, texts);
    ASSERT_TRUE(r.page) << r.error;
    EXPECT_EQ(r.page->name, "tune.wav");
    EXPECT_EQ(r.page->location, path);
    EXPECT_EQ(r.page->size, "1764044 Bytes");
    EXPECT_EQ(r.page->length, "00:11");
    EXPECT_EQ(r.page->formatCaption, "PCM Info:");
    EXPECT_EQ(r.page->formatDescription, "44100hz, 16 Bits,  Stereo");
    EXPECT_EQ(r.page->type, "WAVE audio file");

    // Once the file is gone, no page is returned and the error names the path.
    std::filesystem::remove(path);
    r = generalProperties(model, 0, texts);
    EXPECT_FALSE(r.page);
    EXPECT_EQ(r.error, "Can't open file " + path + ".\n");
}

// A file added in one language shows its format in the language of the
// moment the Properties page opens.
TEST(GeneralProperties, TheFormatIsDescribedInTheCurrentLanguage)
{
    testsupport::TempDir dir;
    testsupport::writeMp3File(dir / "song.mp3", {});
    testsupport::writeWaveFile(dir / "tune.wav", {44100, 2, 16, 44100});
    base::TextLookup texts;
    TrackListModel model(texts);
    for (const char* name : {"song.mp3", "tune.wav"}) {
        AddRequest request;
        request.path = (dir / name).string();
        const InspectionResult added = inspectFile(request, texts);
        ASSERT_EQ(added.outcome, InspectionResult::Outcome::Added) << added.error;
        model.insertRow(added.item);
    }
    EXPECT_NE(model.item(0).formatDescription.find("frames"), std::string::npos) << model.item(0).formatDescription;

    // String 128 replaces the WAVE format line, and strings 186 and 187 replace the MP3 lines,
    // which hold the frame count; the rows were added under the built-in English texts.
    testsupport::writeFile(dir / "lang.ini", "[STRINGS]\n186=VBR %d kbit\\t%d Rahmen\\n\n"
                                             "187=%d kbit\\t\\t%d Rahmen\\n\n128=%d Hz, 16 Bit, zweikanalig\n");
    texts.reload(dir / "lang.ini");
    const GeneralPropertiesResult mp3 = generalProperties(model, 0, texts);
    ASSERT_TRUE(mp3.page) << mp3.error;
    EXPECT_NE(mp3.page->formatDescription.find("Rahmen"), std::string::npos) << mp3.page->formatDescription;
    EXPECT_EQ(mp3.page->formatDescription.find("frames"), std::string::npos);
    const GeneralPropertiesResult wave = generalProperties(model, 1, texts);
    ASSERT_TRUE(wave.page) << wave.error;
    EXPECT_EQ(wave.page->formatDescription, "44100 Hz, 16 Bit, zweikanalig");
}

TEST(GeneralProperties, SizesBeyondTwoGigabytesAreNotCut)
{
    base::TextLookup texts;
    // Four billion does not fit in 32 bits and is still printed in full.
    EXPECT_EQ(byteSizeText(texts, 4'000'000'000ULL), "4000000000 Bytes");
}

} // namespace
} // namespace layout
