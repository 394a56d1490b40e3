#include "disc/toc.h"

#include <gtest/gtest.h>

#include "disc/session_toc.h"

namespace {

using namespace disc;

Track audioTrack(std::int32_t frames)
{
    Track track(TrackMode::AUDIO);
    track.setLength(Msf(frames));
    return track;
}

TEST(Toc, OneTrackCoversItsLength)
{
    Toc toc;
    toc.append(audioTrack(10000));
    ASSERT_EQ(toc.trackCount(), 1);
    EXPECT_EQ(toc.length().text(), "02:13:25");
    const TocEntry& e = toc.entries()[0];
    EXPECT_EQ(e.trackNumber, 1);
    EXPECT_EQ(e.absoluteStart.lba(), 0);
    EXPECT_EQ(e.start.lba(), 0);
    EXPECT_EQ(e.end.lba(), 10000);
    EXPECT_TRUE(toc.checkConsistency());
}

TEST(Toc, TracksFollowEachOtherWithoutGaps)
{
    Toc toc;
    for (int frames : {1000, 2000, 3000})
        toc.append(audioTrack(frames));
    const std::int32_t starts[] = {0, 1000, 3000};
    const std::int32_t ends[] = {1000, 3000, 6000};
    for (int n = 1; n <= 3; ++n) {
        const TocEntry* e = toc.findTrack(n);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->start.lba(), starts[n - 1]);
        EXPECT_EQ(e->end.lba(), ends[n - 1]);
    }
    EXPECT_EQ(toc.findTrack(4), nullptr);
    EXPECT_EQ(toc.length().lba(), 6000);
    EXPECT_TRUE(toc.checkConsistency());

    auto cursor = toc.cursor();
    Msf start, end;
    int seen = 0;
    for (const Track* t = cursor.first(start, end); t; t = cursor.next(start, end)) {
        EXPECT_EQ(start.lba(), starts[seen]);
        EXPECT_EQ(end.lba(), ends[seen]);
        EXPECT_EQ(t->length().lba(), ends[seen] - starts[seen]);
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}

TEST(Toc, PregapMovesIndexOneButNotTheTrackStart)
{
    Toc toc;
    toc.append(audioTrack(4850));
    Track second = audioTrack(1000);
    second.setPregap(Msf(150));
    toc.append(second);
    const TocEntry& e = toc.entries()[1];
    EXPECT_EQ(e.absoluteStart.lba(), 4850);
    EXPECT_EQ(e.start.lba(), 5000);
    EXPECT_EQ(e.end.lba(), 5850);
    EXPECT_TRUE(toc.checkConsistency());
}

TEST(Toc, LeadInAndLeadOutModesComeFromTheOuterSubTracks)
{
    Toc toc;
    EXPECT_EQ(toc.leadInMode(), TrackMode::AUDIO);
    toc.append(audioTrack(100));
    EXPECT_EQ(toc.leadInMode(), TrackMode::AUDIO);
    EXPECT_EQ(toc.leadOutMode(), TrackMode::AUDIO);

    Track data(TrackMode::MODE1);
    data.addSubTrack({TrackMode::MODE1, Msf(10)});
    data.addSubTrack({TrackMode::MODE2_FORM1, Msf(10)});
    toc.append(data);
    EXPECT_EQ(toc.leadInMode(), TrackMode::AUDIO);
    EXPECT_EQ(toc.leadOutMode(), TrackMode::MODE2_FORM1);
}

TEST(Toc, CatalogAndIndexMarksKeepTheirLimits)
{
    Toc toc;
    EXPECT_FALSE(toc.catalogValid());
    EXPECT_EQ(toc.setCatalog({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 10}), Toc::kInvalidCatalog);
    EXPECT_FALSE(toc.catalogValid());
    EXPECT_EQ(toc.setCatalog({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3}), 0);
    EXPECT_TRUE(toc.catalogValid());
    EXPECT_EQ(toc.catalogDigit(12), 3);
    EXPECT_EQ(toc.catalogDigit(13), 0);

    Track track;
    for (int i = 0; i < 98; ++i)
        EXPECT_EQ(track.addIndexMark(Msf(100 * (i + 1))), 0);
    EXPECT_EQ(track.addIndexMark(Msf(1)), Track::kTooManyIndexMarks);
    EXPECT_EQ(track.indexMarkCount(), 98u);
    EXPECT_EQ(track.indexMark(0).lba(), 100);
    EXPECT_EQ(track.indexMark(98).lba(), 0);
}

TEST(Toc, AppendCopiesTheTrackWithEverything)
{
    Track track = audioTrack(500);
    track.setIsrc(Isrc{{'U', 'S'}, {'A', 'B', 'C'}, {9, 9}, {1, 2, 3, 4, 5}});
    track.setCopyPermitted(true);
    track.addIndexMark(Msf(75));
    track.addCdTextItem(CdTextEntry::text(CdTextPackType::TITLE, 0, "Song"));
    Toc toc;
    toc.append(track);
    track.setCopyPermitted(false); // the caller's track stays its own
    const Track& copy = toc.entries()[0].track;
    EXPECT_TRUE(copy.copyPermitted());
    EXPECT_TRUE(copy.isrcValid());
    EXPECT_EQ(copy.isrc().owner[2], 'C');
    EXPECT_EQ(copy.indexMarkCount(), 1u);
    EXPECT_NE(toc.cdTextItem(1, 0, 0x80), nullptr);
}

TEST(Toc, CdTextItemsGoToTheDiscOrAnExistingTrack)
{
    Toc toc;
    toc.append(audioTrack(100));
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, "Album"));
    toc.addCdTextItem(1, CdTextEntry::text(CdTextPackType::TITLE, 0, "Song"));
    toc.addCdTextItem(2, CdTextEntry::text(CdTextPackType::TITLE, 0, "Lost"));
    EXPECT_EQ(toc.cdText().count(), 1u);
    EXPECT_EQ(toc.entries()[0].track.cdText().count(), 1u);
    EXPECT_EQ(toc.cdTextItem(2, 0, 0x80), nullptr);
    EXPECT_EQ(toc.cdTextItem(0, 0, 0x80)->length(), 6u);
    toc.removeCdTextItem(1, 0x80, 0);
    EXPECT_EQ(toc.cdTextItem(1, 0, 0x80), nullptr);
    EXPECT_EQ(toc.cdTextLanguage(0), -1);
    toc.setCdTextLanguage(0, 9);
    EXPECT_EQ(toc.cdTextLanguage(0), 9);
}

TEST(SessionToc, BuildsTracksAndOptionalCdText)
{
    const SessionTrack tracks[] = {{750, "One", "A"}, {1500, "Two", "B"}};
    Toc plain = buildSessionToc(tracks, "Album", "Artist", false);
    EXPECT_EQ(plain.trackCount(), 2);
    EXPECT_EQ(plain.length().lba(), 2250);
    EXPECT_EQ(plain.cdTextLanguage(0), -1);
    EXPECT_EQ(plain.cdText().count(), 0u);
    EXPECT_EQ(plain.entries()[1].track.cdText().count(), 0u);

    Toc withText = buildSessionToc(tracks, "Album", "Artist", true);
    EXPECT_EQ(withText.cdTextLanguage(0), 9);
    ASSERT_NE(withText.cdTextItem(0, 0, 0x81), nullptr);
    EXPECT_EQ(withText.cdTextItem(0, 0, 0x81)->length(), 7u);
    ASSERT_NE(withText.cdTextItem(2, 0, 0x80), nullptr);
    EXPECT_EQ(withText.cdTextItem(2, 0, 0x80)->data()[0], 'T');
    EXPECT_TRUE(withText.checkConsistency());
}

} // namespace
