// The .cue text the drive writes, and reading it back.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "vdrive/cue_image_loader.h"
#include "vdrive/cue_text_writer.h"

namespace {

// Track fields are given in the order number, control, pre-gap start, start, extra indexes, title,
// performer; the title holds double quotes and the performer a tab so the cue writer must change
// them.
vdrive::DiscLayout threeTracks()
{
    vdrive::DiscLayout layout;
    layout.title = "Say \"Hi\"";
    layout.performer = "Zoë\tBand";
    layout.tracks.push_back({1, 0x0, -150, 0, {}, "One", ""});
    layout.tracks.push_back({2, 0x2, 300, 450, {600}, "", "Solo"});
    layout.tracks.push_back({3, 0x1, 900, 900, {}, "", ""});
    layout.leadOut = 1200;
    return layout;
}

TEST(ImageFiles, TheCueNeutralisesQuotesAndControlCharacters)
{
    // Cue times count from LBA 0 at 75 blocks a second: track 2's pre-gap at 300 is 00:04:00, its
    // start 450 is 00:06:00, index 600 is 00:08:00 and track 3 at 900 is 00:12:00. Track 1's
    // pre-gap at -150 lies before the file and gets no INDEX 00. Control 0x2 is written as FLAGS
    // DCP and 0x1 as FLAGS PRE; the tab becomes a space and double quotes become single ones.
    std::string cue = vdrive::cueText(threeTracks(), "x.bin", "");
    EXPECT_EQ(cue, "REM Written by the Sonatrix virtual drive\r\n"
                   "PERFORMER \"Zoë Band\"\r\n"
                   "TITLE \"Say 'Hi'\"\r\n"
                   "FILE \"x.bin\" BINARY\r\n"
                   "  TRACK 01 AUDIO\r\n"
                   "    TITLE \"One\"\r\n"
                   "    INDEX 01 00:00:00\r\n"
                   "  TRACK 02 AUDIO\r\n"
                   "    FLAGS DCP\r\n"
                   "    PERFORMER \"Solo\"\r\n"
                   "    INDEX 00 00:04:00\r\n"
                   "    INDEX 01 00:06:00\r\n"
                   "    INDEX 02 00:08:00\r\n"
                   "  TRACK 03 AUDIO\r\n"
                   "    FLAGS PRE\r\n"
                   "    INDEX 01 00:12:00\r\n");
}

TEST(ImageFiles, AWrittenCueLoadsBackWithItsLayout)
{
    testsupport::TempDir dir;
    // The bin holds 1200 blocks of 2352 bytes, so the loader derives a lead-out of 1200 from the
    // file size.
    testsupport::writeFile(dir / "x.bin", std::string(1200 * 2352, '\0'));
    testsupport::writeFile(dir / "x.cue", vdrive::cueText(threeTracks(), "x.bin", ""));
    auto load = vdrive::loadCueImage(dir / "x.cue");
    ASSERT_TRUE(load.image);
    const auto& layout = load.image->layout;
    ASSERT_EQ(layout.tracks.size(), 3u);
    EXPECT_EQ(layout.tracks[0].start, 0);
    EXPECT_EQ(layout.tracks[0].title, "One");
    EXPECT_EQ(layout.tracks[1].pregapStart, 300);
    EXPECT_EQ(layout.tracks[1].start, 450);
    EXPECT_EQ(layout.tracks[1].indexes, std::vector<int>{600});
    EXPECT_EQ(layout.tracks[1].control, 0x2);
    EXPECT_EQ(layout.tracks[1].performer, "Solo");
    EXPECT_EQ(layout.tracks[2].control, 0x1);
    EXPECT_EQ(layout.leadOut, 1200);
    // The title comes back in its changed form, since the quotes were replaced on writing.
    EXPECT_EQ(layout.title, "Say 'Hi'");
    EXPECT_EQ(load.image->firstReadableLba, 0);
}

// A catalog must be 13 digits and an ISRC 12 characters in the shown form; a malformed one is
// dropped to empty while the rest of the image still loads.
TEST(ImageFiles, CatalogAndIsrcLoadBackAndMalformedOnesAreLeftOut)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "x.bin", std::string(1200 * 2352, '\0'));
    auto layout = threeTracks();
    layout.catalog = "0731454010320";
    layout.tracks[1].isrc = "GBAYE9900123";
    testsupport::writeFile(dir / "x.cue", vdrive::cueText(layout, "x.bin", ""));
    auto load = vdrive::loadCueImage(dir / "x.cue");
    ASSERT_TRUE(load.image);
    EXPECT_EQ(load.image->layout.catalog, "0731454010320");
    EXPECT_EQ(load.image->layout.tracks[1].isrc, "GBAYE9900123");

    testsupport::writeFile(dir / "y.cue", "CATALOG 12345\nFILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    ISRC gb-aye-99\n"
                                          "    INDEX 01 00:00:00\n");
    auto other = vdrive::loadCueImage(dir / "y.cue");
    ASSERT_TRUE(other.image);
    EXPECT_EQ(other.image->layout.catalog, "");
    EXPECT_EQ(other.image->layout.tracks[0].isrc, "");
}

// The bin holds 450 blocks, and track 1's index 1 sits at 00:02:00, bin frame 150, which becomes
// LBA 0; the 150 blocks before it are readable at LBA -150 to -1, and the lead-out is 450 - 150 =
// 300.
TEST(ImageFiles, ATrackOnePreGapInTheFileIsReadAtNegativeAddresses)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "y.bin", std::string(450 * 2352, '\0'));
    testsupport::writeFile(dir / "y.cue", "FILE \"y.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                                          "    INDEX 01 00:02:00\n");
    auto load = vdrive::loadCueImage(dir / "y.cue");
    ASSERT_TRUE(load.image);
    EXPECT_EQ(load.image->firstReadableLba, -150);
    EXPECT_EQ(load.image->binFrameOfLba0, 150);
    EXPECT_EQ(load.image->layout.tracks[0].start, 0);
    EXPECT_EQ(load.image->layout.leadOut, 300);
}

} // namespace
