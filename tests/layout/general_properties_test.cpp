#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "layout/general_properties.h"
#include "layout/track_list_model.h"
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

    std::filesystem::remove(path);
    r = generalProperties(model, 0, texts);
    EXPECT_FALSE(r.page);
    EXPECT_EQ(r.error, "Can't open file " + path + ".\n");
}

TEST(GeneralProperties, SizesBeyondTwoGigabytesAreNotCut)
{
    base::TextLookup texts;
    EXPECT_EQ(byteSizeText(texts, 4'000'000'000ULL), "4000000000 Bytes");
}

} // namespace
} // namespace layout
