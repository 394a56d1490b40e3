#include "encode/cue_sheet.h"

#include <gtest/gtest.h>

#include "disc/session_toc.h"
#include "encode/pq_channel_encoder.h"
#include "encode/pq_subcode16.h"

namespace {

using namespace disc;
using encode::buildCueSheet;
using encode::buildRawCueSheet;
using encode::countCueSheetEntries;
using encode::RawCueTrack;
using Bytes = std::vector<std::uint8_t>;

Toc tocOf(std::initializer_list<std::int32_t> lengths)
{
    Toc toc;
    for (auto frames : lengths) {
        Track t;
        t.setLength(Msf(frames));
        toc.append(t);
    }
    return toc;
}

Bytes entries(std::initializer_list<std::array<std::uint8_t, 8>> list)
{
    Bytes out;
    for (const auto& e : list)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

TEST(CueSheet, ThreeTracksWorkedExample)
{
    const Bytes expected = entries({
        {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
        {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x19},
        {0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00},
        {0x01, 0xAA, 0x01, 0x01, 0x00, 0x01, 0x16, 0x00},
    });
    Toc toc = tocOf({1000, 2000, 3000});
    EXPECT_EQ(buildCueSheet(toc, false), expected);

    Bytes withText = expected;
    withText[3] = 0x41;
    EXPECT_EQ(buildCueSheet(toc, true), withText);
}

TEST(CueSheet, OneTrackAndEmptyToc)
{
    const Bytes expected = entries({
        {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
        {0x01, 0xAA, 0x01, 0x01, 0x00, 0x02, 0x0F, 0x19},
    });
    EXPECT_EQ(buildCueSheet(tocOf({10000}), false), expected);
    EXPECT_TRUE(buildCueSheet(Toc(), false).empty());
    EXPECT_EQ(countCueSheetEntries(Toc()), 0u);
}

TEST(CueSheet, TrackNumbersAreBinary)
{
    Toc toc = tocOf({75, 75, 75, 75, 75, 75, 75, 75, 75, 75});
    Bytes sheet = buildCueSheet(toc, false);
    ASSERT_EQ(sheet.size(), 13u * 8);
    const std::uint8_t* track10 = &sheet[11 * 8];
    EXPECT_EQ(track10[1], 0x0A);
    EXPECT_EQ(track10[2], 0x01);
}

TEST(CueSheet, PregapOfALaterTrackGetsAnIndexZeroEntry)
{
    Toc toc = tocOf({4850});
    Track second;
    second.setLength(Msf(1000));
    second.setPregap(Msf(150));
    toc.append(second);
    Bytes sheet = buildCueSheet(toc, false);
    ASSERT_EQ(sheet.size(), 6u * 8);
    EXPECT_EQ(Bytes(sheet.begin() + 24, sheet.begin() + 40),
              entries({{0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x06, 0x32},     // 01:06:50
                       {0x01, 0x02, 0x01, 0x00, 0x00, 0x01, 0x08, 0x32}})); // 01:08:50
}

TEST(CueSheet, CatalogIsrcFlagsAndIndexMarks)
{
    Toc toc;
    toc.setCatalog({0, 7, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7});
    Track first;
    first.setLength(Msf(1000));
    first.setCopyPermitted(true);
    first.setPreEmphasis(true);
    first.setIsrc(Isrc{{'D', 'E'}, {'A', '1', 'B'}, {9, 8}, {0, 1, 2, 3, 4}});
    first.addIndexMark(Msf(300));
    toc.append(first);
    Track second;
    second.setLength(Msf(500));
    second.setFourChannel(true);
    toc.append(second);

    const Bytes expected = entries({
        {0x02, '0', '7', '5', '6', '7', '8', '1'},
        {0x02, '2', '3', '4', '5', '6', '7', 0x00},
        {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x33, 0x01, 'D', 'E', 'A', '1', 'B', '9'},
        {0x33, 0x01, '8', '0', '1', '2', '3', '4'},
        {0x31, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x31, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
        {0x31, 0x01, 0x02, 0x00, 0x00, 0x00, 0x06, 0x00},  // index 2 at 150 + 300
        {0x81, 0x02, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x19},
        {0x01, 0xAA, 0x01, 0x01, 0x00, 0x00, 0x16, 0x00},  // 1,650 frames
    });
    EXPECT_EQ(countCueSheetEntries(toc), 10u);
    EXPECT_EQ(buildCueSheet(toc, false), expected);
}

TEST(CueSheet, DataTrackAndNonAudioLeadInSetTheDataBit)
{
    Toc toc;
    Track data(TrackMode::MODE1);
    data.setLength(Msf(300));
    data.setCopyPermitted(true);
    data.addSubTrack({TrackMode::MODE1, Msf(300)});
    data.setIsrc(Isrc{}); // ISRC entries are for audio tracks only
    toc.append(data);
    Bytes sheet = buildCueSheet(toc, false);
    ASSERT_EQ(sheet.size(), 4u * 8);
    EXPECT_EQ(sheet[0], 0x41);
    EXPECT_EQ(sheet[8], 0x61);
    EXPECT_EQ(sheet[16], 0x61);
    EXPECT_EQ(sheet[24], 0x01);
}

TEST(RawCueSheet, ThreeTracksWithTwoSecondPregaps)
{
    const RawCueTrack tracks[] = {{1000, 150}, {2000, 150}, {3000, 150}};
    auto sheet = buildRawCueSheet(tracks);
    ASSERT_EQ(sheet.length, 64u);
    ASSERT_EQ(sheet.bytes.size(), 2400u);
    const Bytes expected = entries({
        {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
        {0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x19},
        {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x19},
        {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00},
        {0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00},
        {0x01, 0xAA, 0x01, 0x01, 0x00, 0x01, 0x16, 0x00},
    });
    EXPECT_EQ(Bytes(sheet.entries().begin(), sheet.entries().end()), expected);
    EXPECT_TRUE(std::all_of(sheet.bytes.begin() + 64, sheet.bytes.end(), [](auto b) { return b == 0; }));
}

TEST(RawCueSheet, IndexOneStaysAtTheTrackBoundaryForAnyPregap)
{
    const RawCueTrack tracks[] = {{1000, 150}, {2000, 0}, {3000, 75}};
    auto sheet = buildRawCueSheet(tracks);
    ASSERT_EQ(sheet.length, 7u * 8);
    const Bytes expected = entries({
        {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00},
        {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x19},  // frame 1,150
        {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00},  // frame 3,075
        {0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00},  // frame 3,150
        {0x01, 0xAA, 0x01, 0x01, 0x00, 0x01, 0x16, 0x00},
    });
    EXPECT_EQ(Bytes(sheet.entries().begin(), sheet.entries().end()), expected);
}

TEST(RawCueSheet, NoTracksOrTooManyGiveNoSheet)
{
    EXPECT_EQ(buildRawCueSheet({}).length, 0u);
    std::vector<RawCueTrack> many(99, RawCueTrack{750, 150});
    EXPECT_EQ(buildRawCueSheet(many).length, (1 + 2 + 98 * 2 + 1) * 8u);
    std::vector<RawCueTrack> tooMany(160, RawCueTrack{750, 150});
    auto sheet = buildRawCueSheet(tooMany);
    EXPECT_EQ(sheet.length, 0u);
    EXPECT_EQ(sheet.bytes.size(), 2400u);
}

// A cue album: track 1 with 100 frames of pre-gap audio before its index 1
// (a hidden track), track 2 with its own 75-frame pre-gap and an ISRC, the
// catalog number. Both builders put index 0 and 1 at the same places, each
// code before the entries it belongs to, and the PQ encoder takes the raw
// sheet.
TEST(RawCueSheet, OwnPregapsIsrcAndCatalogMatchTheSessionSheet)
{
    const Isrc isrc = *parseIsrc("USABC9912345");
    const Catalog catalog = *parseCatalog("0123456789012");
    const std::vector<SessionTrack> session = {{1100, "", "", 100, std::nullopt, ""}, {2075, "", "", 75, isrc, ""}};
    SessionDisc discInfo;
    discInfo.catalog = catalog;
    const Toc toc = buildSessionToc(session, discInfo, false);
    const RawCueTrack raw[] = {{1100, 0, 100, std::nullopt}, {2075, 0, 75, isrc}};
    const auto rawSheet = buildRawCueSheet(raw, catalog);

    const Bytes expected = entries({
        {0x02, '0', '1', '2', '3', '4', '5', '6'},
        {0x02, '7', '8', '9', '0', '1', '2', 0x00},
        {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x03, 0x19},  // frame 250
        {0x03, 0x02, 'U', 'S', 'A', 'B', 'C', '9'},
        {0x03, 0x02, '9', '1', '2', '3', '4', '5'},
        {0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x10, 0x32},  // frame 1,250
        {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x11, 0x32},  // frame 1,325
        {0x01, 0xAA, 0x01, 0x01, 0x00, 0x00, 0x2C, 0x19},  // frame 3,325
    });
    EXPECT_EQ(buildCueSheet(toc, false), expected);
    EXPECT_EQ(Bytes(rawSheet.entries().begin(), rawSheet.entries().end()), expected);

    encode::PQChannelEncoder encoder;
    const encode::PqSubcode16 prototype;
    EXPECT_EQ(encoder.setCueSheet(prototype, 0x00, rawSheet.entries(), Msf(450150 - 3000)), 0);
}

} // namespace
