// CD-player ID, CDDB1 disc ID and MusicBrainz disc ID of a table of contents.
#include <gtest/gtest.h>

#include "import/disc_ids.h"
#include "import/musicbrainz_disc_id.h"
#include "import_fixtures.h"

namespace {

using importtest::lbaOf;
using importtest::TrackSpec;

cdimport::DiscToc discOf(const std::vector<TrackSpec>& tracks, std::uint32_t leadOut)
{
    auto toc = cdimport::parseToc(importtest::tocResponse(tracks, leadOut, false),
                                  importtest::tocResponse(tracks, leadOut, true));
    EXPECT_TRUE(toc);
    return toc.value_or(cdimport::DiscToc{});
}

// Twelve tracks, the first at 00:02, the lead-out at 45:12.
cdimport::DiscToc twelveTrackDisc()
{
    const int starts[12][3] = {{0, 2, 0},   {3, 51, 40},  {7, 20, 10},  {11, 5, 52},  {14, 47, 1},  {18, 30, 33},
                               {22, 2, 70}, {25, 59, 15}, {29, 40, 0},  {33, 21, 44}, {37, 18, 6},  {41, 0, 63}};
    std::vector<TrackSpec> tracks;
    for (int i = 0; i < 12; ++i)
        tracks.push_back({i + 1, lbaOf(starts[i][0], starts[i][1], starts[i][2])});
    return discOf(tracks, lbaOf(45, 12, 0));
}

TEST(CddbDiscId, TwelveTrackDiscOfFortyFiveMinutes)
{
    const cdimport::CddbDisc disc = cdimport::cddbDisc(twelveTrackDisc());
    EXPECT_EQ(disc.trackCount, 12);
    EXPECT_EQ(disc.discSeconds, 2712u);
    // T = 2,712 − 2 = 2,710 seconds in bits 8-23, C = 12 in bits 0-7.
    EXPECT_EQ(disc.discId >> 8 & 0xFFFF, 2710u);
    EXPECT_EQ(disc.discId & 0xFF, 12u);
    // N: digit sums of the start seconds 2, 231, 440, 665, 887, 1110, 1322,
    // 1559, 1780, 2001, 2238, 2460 = 133.
    EXPECT_EQ(disc.discId >> 24, 133u);
    EXPECT_EQ(disc.discId, 0x850a960cu);
    ASSERT_EQ(disc.frameOffsets.size(), 12u);
    EXPECT_EQ(disc.frameOffsets[0], 150u);
    EXPECT_EQ(disc.frameOffsets[1], 3u * 4500 + 51 * 75 + 40);
}

TEST(CddbDiscId, DataTracksCountAndTheSumWrapsAt255)
{
    // 99 one-minute tracks from 00:59: digit sums add up far beyond 255.
    std::vector<TrackSpec> tracks;
    for (int i = 0; i < 99; ++i)
        tracks.push_back({i + 1, lbaOf(i, 59, 0), static_cast<std::uint8_t>(i == 98 ? 0x04 : 0)});
    const cdimport::CddbDisc disc = cdimport::cddbDisc(discOf(tracks, lbaOf(99, 30, 0)));
    std::uint32_t n = 0;
    for (int i = 0; i < 99; ++i)
        for (int s = i * 60 + 59; s > 0; s /= 10)
            n += static_cast<std::uint32_t>(s % 10);
    EXPECT_EQ(disc.trackCount, 99);
    EXPECT_EQ(disc.discId, (n % 255) << 24 | (99u * 60 + 30 - 59) << 8 | 99u);
}

TEST(CdPlayerId, SumsTheMsfAddressesOfTracksWithBitSixClear)
{
    const std::vector<TrackSpec> tracks{{1, lbaOf(0, 2, 0)}, {2, lbaOf(3, 10, 37)}, {3, lbaOf(7, 45, 12)}};
    cdimport::DiscToc toc = discOf(tracks, lbaOf(12, 0, 0));
    // 0x000200 + 0x030A25 + 0x072D0C; the lead-out is not counted.
    EXPECT_EQ(cdimport::cdPlayerId(toc), 0x000200u + 0x030A25u + 0x072D0Cu);
    EXPECT_EQ(cdimport::cdPlayerSection(cdimport::cdPlayerId(toc)), "a3931");
    toc.tracks[1].adrControl = 0x40;
    EXPECT_EQ(cdimport::cdPlayerId(toc), 0x000200u + 0x072D0Cu);
    EXPECT_EQ(cdimport::cdPlayerSection(0), "0");
}

TEST(MusicBrainzDiscId, TheDocumentedSixTrackExample)
{
    // TOC "1 6 95462 150 15363 32314 46592 63414 80489" (offsets in frames
    // from the disc start, block address + 150).
    const std::uint32_t offsets[] = {150, 15363, 32314, 46592, 63414, 80489};
    std::vector<TrackSpec> tracks;
    for (int i = 0; i < 6; ++i)
        tracks.push_back({i + 1, offsets[i] - 150});
    auto id = cdimport::musicBrainzDiscId(discOf(tracks, 95462 - 150));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->id, "49HHV7Eb8UKF3aQiNmu1GR8vKTY-");
    EXPECT_EQ(id->tocString, "1 6 95462 150 15363 32314 46592 63414 80489");
    // The same TOC's CDDB ID is the one libdiscid gives as its FreeDB ID.
    EXPECT_EQ(cdimport::cddbDisc(discOf(tracks, 95462 - 150)).discId, 0x3404f606u);
}

TEST(MusicBrainzDiscId, TrailingDataTrackIsLeftOut)
{
    // Enhanced CD: audio tracks 1-2, a data track 3 at 20:00:00. The audio
    // then ends 11,400 frames before the data track.
    const std::uint32_t dataStart = lbaOf(20, 0, 0);
    const std::vector<TrackSpec> enhanced{{1, 0}, {2, 30000}, {3, dataStart, 0x04}};
    const std::vector<TrackSpec> audioOnly{{1, 0}, {2, 30000}};
    auto withData = cdimport::musicBrainzDiscId(discOf(enhanced, lbaOf(40, 0, 0)));
    auto plain = cdimport::musicBrainzDiscId(discOf(audioOnly, dataStart - 11400));
    ASSERT_TRUE(withData && plain);
    EXPECT_EQ(withData->id, plain->id);
    EXPECT_EQ(withData->lastAudioTrack, 2);
    EXPECT_EQ(withData->tocString, "1 2 " + std::to_string(dataStart - 11400 + 150) + " 150 30150");

    const std::vector<TrackSpec> dataOnly{{1, 0, 0x04}};
    EXPECT_FALSE(cdimport::musicBrainzDiscId(discOf(dataOnly, 1000)));
}

} // namespace
