// The table of contents from the two READ TOC responses, and the track rows.
#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "import/disc_toc.h"
#include "import/track_rows.h"
#include "import_fixtures.h"

namespace {

using importtest::Bytes;
using importtest::lbaOf;
using importtest::TrackSpec;

// Three audio tracks: 00:02:00, 03:10:37, 07:45:12; lead-out 12:00:00.
const std::vector<TrackSpec> kTracks{{1, lbaOf(0, 2, 0)}, {2, lbaOf(3, 10, 37)}, {3, lbaOf(7, 45, 12)}};
const std::uint32_t kLeadOut = lbaOf(12, 0, 0);

// The same disc as two READ TOC replies, one in block addresses and one in minute/second/frame
// form; parseToc needs both and checks that they agree.
Bytes lbaToc()
{
    return importtest::tocResponse(kTracks, kLeadOut, false);
}
Bytes msfToc()
{
    return importtest::tocResponse(kTracks, kLeadOut, true);
}

// Track 2's block address comes from the first reply and its minutes, seconds and frames from the
// second. The lead-out descriptor carries track number 0xAA. Track indexes are zero-based, so
// trackFrames(2) is the third track's length, the lead-out minus its start.
TEST(DiscToc, ReadsBothResponsesIntoTracksAndLeadOut)
{
    auto toc = cdimport::parseToc(lbaToc(), msfToc());
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->firstTrack, 1);
    EXPECT_EQ(toc->lastTrack, 3);
    ASSERT_EQ(toc->trackCount(), 3);
    EXPECT_EQ(toc->tracks[1].number, 2);
    EXPECT_EQ(toc->tracks[1].lba, lbaOf(3, 10, 37));
    EXPECT_EQ(toc->tracks[1].minutes, 3);
    EXPECT_EQ(toc->tracks[1].seconds, 10);
    EXPECT_EQ(toc->tracks[1].frames, 37);
    EXPECT_EQ(toc->tracks[1].adrControl, 0x10);
    EXPECT_EQ(toc->leadOut.number, 0xAA);
    EXPECT_EQ(toc->leadOut.lba, kLeadOut);
    EXPECT_EQ(toc->trackFrames(2), kLeadOut - lbaOf(7, 45, 12));
}

TEST(DiscToc, ResponsesInAnUnusedBufferTailAreNotRead)
{
    // The 804-byte buffer of ReadToc: the reply, then zeros.
    Bytes lba = lbaToc(), msf = msfToc();
    // The MSF buffer is padded with 0xEE rather than zeros, so the test shows that the tail is
    // ignored whatever it holds, not only when it is zero.
    lba.resize(804, 0);
    msf.resize(804, 0xEE);
    EXPECT_TRUE(cdimport::parseToc(lba, msf));
}

// Every way a response can be short, lie or contradict itself: refused,
// never read past its end.
TEST(DiscToc, RefusesResponsesThatDoNotHoldAConsistentTable)
{
    // Each case damages one byte, or the length, of a fresh pair of valid replies.
    struct Case {
        const char* what;
        std::function<void(Bytes& lba, Bytes& msf)> spoil;
    };
    // The offsets follow the reply layout: a 4-byte header with the data length in bytes 0-1 and
    // the first and last track in bytes 2-3, then 8-byte descriptors with the track number at +2
    // and the address at +4 to +7. With three tracks, 4 + 24 is the lead-out descriptor.
    const Case cases[] = {
        {"empty", [](Bytes& l, Bytes&) { l.clear(); }},
        {"header only", [](Bytes& l, Bytes&) { l.resize(4); }},
        {"buffer ends inside the lead-out", [](Bytes& l, Bytes&) { l.resize(l.size() - 1); }},
        {"data length says less than the tracks need", [](Bytes& l, Bytes&) { l[1] = static_cast<std::uint8_t>(l[1] - 8); }},
        {"data length claims 64 KiB", [](Bytes& l, Bytes&) { l[0] = 0xFF, l[1] = 0xFF, l.resize(l.size() - 8); }},
        {"data length below the header", [](Bytes& l, Bytes&) { l[0] = 0, l[1] = 1; }},
        {"first track 0", [](Bytes& l, Bytes&) { l[2] = 0; }},
        {"last before first", [](Bytes& l, Bytes&) { l[3] = 0; }},
        {"last track 100", [](Bytes& l, Bytes& m) { l[3] = 100, m[3] = 100; }},
        {"a track number out of order", [](Bytes& l, Bytes&) { l[4 + 8 + 2] = 7; }},
        {"no lead-out descriptor", [](Bytes& l, Bytes&) { l[4 + 24 + 2] = 4; }},
        {"addresses fall", [](Bytes& l, Bytes&) { l[4 + 16 + 6] = 0; }},
        {"lead-out beyond 100 minutes", [](Bytes& l, Bytes&) { l[4 + 24 + 4] = 0x01; }},
        {"MSF seconds 60", [](Bytes&, Bytes& m) { m[4 + 8 + 6] = 60; }},
        {"MSF frames 75", [](Bytes&, Bytes& m) { m[4 + 8 + 7] = 75; }},
        {"the two disagree on the tracks", [](Bytes&, Bytes& m) { m[3] = 2; }},
    };
    // A fresh pair of replies for every case, so each damage is tested alone.
    for (const Case& c : cases) {
        Bytes lba = lbaToc(), msf = msfToc();
        c.spoil(lba, msf);
        EXPECT_FALSE(cdimport::parseToc(lba, msf)) << c.what;
    }
}

// Numbering may start above 1: firstTrack follows the disc, and tracks 5 and 6 still count as two.
TEST(DiscToc, FirstTrackOtherThanOne)
{
    const std::vector<TrackSpec> tracks{{5, 0}, {6, 4500}};
    auto toc = cdimport::parseToc(importtest::tocResponse(tracks, 9000, false),
                                  importtest::tocResponse(tracks, 9000, true));
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->firstTrack, 5);
    EXPECT_EQ(toc->trackCount(), 2);
}

// readDiscToc sends two 10-byte READ TOC commands with opcode 0x43: the first with byte 1 set to 0
// for block addresses, the second with 0x02 for MSF. Bytes 7-8 ask for 0x0324, that is 804 bytes.
TEST(DiscToc, ReadsBothFormsThroughTheTransport)
{
    auto reader = importtest::readerWithDisc(lbaToc(), msfToc());
    auto toc = cdimport::readDiscToc(*reader);
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->trackCount(), 3);
    ASSERT_EQ(reader->cdbs.size(), 2u);
    EXPECT_EQ(reader->cdbs[0], (Bytes{0x43, 0x00, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
    EXPECT_EQ(reader->cdbs[1], (Bytes{0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0}));
}

// A check condition on the MSF read throws away the good LBA reply after two calls. A check
// condition on the LBA read stops before the MSF command is sent at all.
TEST(DiscToc, AFailedReadGivesNoTable)
{
    int calls = 0;
    importtest::ScriptedReader msfRefused([&](std::span<const std::uint8_t>, std::span<std::uint8_t> in) {
        const Bytes lba = lbaToc();
        std::copy(lba.begin(), lba.end(), in.begin());
        return ++calls == 1 ? device::kSendGood : device::kSendCheckCondition;
    });
    EXPECT_FALSE(cdimport::readDiscToc(msfRefused));
    EXPECT_EQ(calls, 2);

    importtest::ScriptedReader noDisc([](auto, auto) { return device::kSendCheckCondition; });
    EXPECT_FALSE(cdimport::readDiscToc(noDisc));
    EXPECT_EQ(noDisc.cdbs.size(), 1u); // the MSF form is not asked for
}

// Frames are the difference between starting block addresses, with the last row ending at the
// lead-out. The length text shows only minutes and seconds, so 03:08:37 becomes 03:08. With no
// names given, titles fall back to "Track NN".
TEST(TrackRows, NumberTitleAndLengthPerTrack)
{
    auto toc = cdimport::parseToc(lbaToc(), msfToc());
    ASSERT_TRUE(toc);
    const base::TextLookup texts;
    const auto rows = cdimport::trackRows(*toc, texts);
    ASSERT_EQ(rows.size(), 3u);
    // 03:08:37 = 14,137 frames; 04:34:50 = 20,600 frames; 04:14:63 = 19,113 frames.
    const struct {
        const char* number;
        const char* title;
        const char* length;
        std::uint32_t frames;
    } expected[] = {{"01", "Track 01", "03:08", 14137}, {"02", "Track 02", "04:34", 20600}, {"03", "Track 03", "04:14", 19113}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].index, static_cast<int>(i));
        EXPECT_EQ(rows[i].number, expected[i].number);
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].length, expected[i].length);
        EXPECT_EQ(rows[i].frames, expected[i].frames);
        EXPECT_EQ(rows[i].startLba, kTracks[i].lba);
    }
    EXPECT_EQ(rows[2].endLba, kLeadOut);
}

// lengthText divides the frames by 75 and truncates, so 74 frames is still 00:00. Minutes are not
// wrapped into hours, so two hours less one frame prints as 119:59.
TEST(TrackRows, LengthsPastAnHour)
{
    EXPECT_EQ(cdimport::lengthText(0), "00:00");
    EXPECT_EQ(cdimport::lengthText(74), "00:00");
    EXPECT_EQ(cdimport::lengthText(75 * 3599), "59:59");
    EXPECT_EQ(cdimport::lengthText(75 * 3600 * 2 - 1), "119:59");
}

// nameRows matches trackTitles keys to zero-based row indexes. Key 1 renames the second row, key 7
// has no row and is ignored, and rows without a key keep their default titles.
TEST(TrackRows, NamesReplaceTheTitlesTheyHold)
{
    auto toc = cdimport::parseToc(lbaToc(), msfToc());
    const base::TextLookup texts;
    auto rows = cdimport::trackRows(*toc, texts);
    cdimport::DiscNames names;
    names.trackTitles = {{1, "Second"}, {7, "No such row"}};
    cdimport::nameRows(rows, names);
    EXPECT_EQ(rows[0].title, "Track 01");
    EXPECT_EQ(rows[1].title, "Second");
    EXPECT_EQ(rows[2].title, "Track 03");
}

} // namespace
