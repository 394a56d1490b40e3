// Session-at-once writing as an MMC host does it: write parameters page,
// cue sheet, optional CD-TEXT lead-in, pause and audio, cache flush.
#include <cstdlib>
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

using namespace mmctest;
using testsupport::readFile;

// Every CD-TEXT lead-in write starts at this LBA: a write one block later is refused, and filling
// from here up to the pause at -150 takes -150 - (-11634) = 11484 blocks, the count that the
// report gives.
constexpr int kLeadInStart = -11634; // 97:26:66

// Turns a byte buffer into a std::string so it can be compared with what readFile returns.
std::string sliceOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Returns byte 2 of READ DISC INFORMATION, or -1 if the command fails. A failure is recorded but
// does not stop the test, so callers can still compare the status they get.
int readDiscStatus(Host& host)
{
    // Values these tests expect: 0x00 for a blank, 0x05 for an incomplete disc, 0x0E after a
    // completed session.
    Answer a = host.in(cdbReadDiscInformation(34), 34);
    EXPECT_TRUE(a.good()) << a.sense();
    return a.good() ? a.data[2] : -1;
}

TEST(SessionAtOnce, AWriteWithoutCdTextRecordsBinAndCue)
{
    DriveFixture f;
    f.start();
    Host& host = *f.host;
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    // The cue file below shows where these positions land at 75 blocks a second: track 2's index
    // 00 at 300 blocks (00:04:00) and its index 01 at 450 blocks (00:06:00).
    Bytes sheet = simpleCueSheet({300, 450}, false, true);
    ASSERT_EQ(host.sendCueSheet(sheet).sense(), "GOOD");
    // Writes from LBA -150 up to 900: 150 pause blocks, then 900 program blocks. Only the program
    // blocks reach the .bin, which holds exactly audioFor(0, 900).
    ASSERT_EQ(writeAudio(host, -150, 900).sense(), "GOOD");
    // The images and the report are checked only after this flush, which ends the session.
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");

    EXPECT_EQ(readFile(f.file("disc-001.bin")), sliceOf(audioFor(0, 900)));
    EXPECT_EQ(readFile(f.file("disc-001.cue")), "REM Written by the Sonatrix virtual drive\r\n"
                                                "FILE \"disc-001.bin\" BINARY\r\n"
                                                "  TRACK 01 AUDIO\r\n"
                                                "    INDEX 01 00:00:00\r\n"
                                                "  TRACK 02 AUDIO\r\n"
                                                "    INDEX 00 00:04:00\r\n"
                                                "    INDEX 01 00:06:00\r\n");
    // Without CD-TEXT in the lead-in there is no .cdt file, and this burn writes no .sub file.
    EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.cdt")));
    EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.sub")));

    std::string report = readFile(f.file("disc-001.report"));
    EXPECT_NE(report.find("outcome = completed"), std::string::npos) << report;
    EXPECT_NE(report.find("write_type = 2"), std::string::npos);
    EXPECT_NE(report.find("test_write = 0"), std::string::npos);
    EXPECT_NE(report.find("cue_sheet = 0100000100000000 0101000000000000 0101010000000200"), std::string::npos);
    EXPECT_NE(report.find("pause_blocks = 150"), std::string::npos);
    EXPECT_NE(report.find("program_blocks = 900"), std::string::npos);
    // 6750 blocks is 90 seconds at 75 blocks a second.
    EXPECT_NE(report.find("lead_out_blocks = 6750"), std::string::npos);
    EXPECT_NE(report.find("count = 0"), std::string::npos);

    // The written disc is what the reads now return.
    EXPECT_EQ(readDiscStatus(host), 0x0E);
    // In this LBA-addressed TOC, track 2 starts at 0x01C2 = 450, the index 01 position rather than
    // the pregap, and the lead-out (0xAA) at 0x0384 = 900.
    Answer toc = host.in(cdbReadToc(false, 0, 804), 804);
    ASSERT_TRUE(toc.good());
    EXPECT_EQ(toc.data, (Bytes{0, 26, 1, 2, 0, 0x10, 1, 0, 0, 0, 0, 0, 0, 0x10, 2, 0, 0, 0, 0x01, 0xC2,
                               0, 0x10, 0xAA, 0, 0, 0, 0x03, 0x84}));
    // LBAs 449 and 450 lie on either side of track 2's index 01. The read still returns the sent
    // audio unchanged across that boundary.
    Answer audio = host.in(cdbReadCd(449, 2), 2 * 2352);
    ASSERT_TRUE(audio.good());
    EXPECT_EQ(audio.data, audioFor(449, 2));
    // The drive remembers the cue file of the last completed burn as its current image.
    EXPECT_EQ(f.drive->status().lastImage, f.file("disc-001.cue"));
}

TEST(SessionAtOnce, CdTextInTheLeadInGoesToTheCueAndTheCdtFile)
{
    DriveFixture f;
    f.start();
    Host& host = *f.host;
    auto packs = cdTextPacks("Album Title", "The Band", {"First Song", "Second"}, {"Singer A", "Singer B"});
    auto blocks = rwBlocks(packs);
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    ASSERT_EQ(host.sendCueSheet(simpleCueSheet({300, 300}, true)).sense(), "GOOD");
    // The lead-in must be written in full, from its start up to -150, before the pause is
    // accepted.
    ASSERT_EQ(writeLeadIn(host, kLeadInStart, blocks).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 600).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");

    // The .cdt file is the packs joined in the order they were generated, with nothing added
    // between them.
    std::string cdt;
    for (const auto& p : packs)
        cdt.append(p.begin(), p.end());
    EXPECT_EQ(readFile(f.file("disc-001.cdt")), cdt);
    EXPECT_EQ(readFile(f.file("disc-001.cue")), "REM Written by the Sonatrix virtual drive\r\n"
                                                "PERFORMER \"The Band\"\r\n"
                                                "TITLE \"Album Title\"\r\n"
                                                "CDTEXTFILE \"disc-001.cdt\"\r\n"
                                                "FILE \"disc-001.bin\" BINARY\r\n"
                                                "  TRACK 01 AUDIO\r\n"
                                                "    TITLE \"First Song\"\r\n"
                                                "    PERFORMER \"Singer A\"\r\n"
                                                "    INDEX 01 00:00:00\r\n"
                                                "  TRACK 02 AUDIO\r\n"
                                                "    TITLE \"Second\"\r\n"
                                                "    PERFORMER \"Singer B\"\r\n"
                                                "    INDEX 01 00:04:00\r\n");
    std::string report = readFile(f.file("disc-001.report"));
    // The album title and performer from the packs go at disc level in the cue, and each track's
    // title and performer under its TRACK line.
    EXPECT_NE(report.find("cd_text_packs = " + std::to_string(packs.size())), std::string::npos) << report;
    EXPECT_NE(report.find("cd_text_blocks = 11484"), std::string::npos);
}

TEST(SessionAtOnce, AWrittenImageOpensInCdInfo)
{
    // Needs the external cd-info tool; the test is skipped rather than failed when it is missing.
    if (std::system("command -v cd-info >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cd-info (libcdio-utils) is not installed";
    DriveFixture f;
    f.start();
    Host& host = *f.host;
    auto blocks = rwBlocks(cdTextPacks("Album Title", "The Band", {"First Song", "Second"}, {"Singer A", "Singer B"}));
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    // cd-info prints MSF times with the 150-block pause added. Track 2 at LBA 750 shows as (750 +
    // 150) / 75 = 12 s, and the lead-out at 1500 shows as 22 s.
    ASSERT_EQ(host.sendCueSheet(simpleCueSheet({600, 750}, true, true)).sense(), "GOOD");
    ASSERT_EQ(writeLeadIn(host, kLeadInStart, blocks).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 1500).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");

    auto out = f.file("cd-info.txt");
    // Paths are quoted for the shell, and stderr goes to the same file so that a failing run shows
    // its message in the assertion.
    std::string command = "cd-info --no-device-info --no-cddb --cue-file '" + f.file("disc-001.cue").string() + "' > '"
        + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out);
    std::string info = readFile(out);
    EXPECT_NE(info.find("  1: 00:02:00  000000 audio"), std::string::npos) << info;
    EXPECT_NE(info.find("  2: 00:12:00  000750 audio"), std::string::npos) << info;
    EXPECT_NE(info.find("170: 00:22:00  001500 leadout"), std::string::npos) << info;
    EXPECT_NE(info.find("Album Title"), std::string::npos) << info;
    EXPECT_NE(info.find("First Song"), std::string::npos) << info;
    EXPECT_NE(info.find("Singer B"), std::string::npos) << info;
}

TEST(SessionAtOnce, ATestWriteChecksEverythingAndRecordsNoImage)
{
    DriveFixture f;
    f.start();
    Host& host = *f.host;
    // The third argument asks for a test write, which the report records as test_write = 1.
    ASSERT_TRUE(host.selectWriteMode(2, 0, true).good());
    ASSERT_EQ(host.sendCueSheet(simpleCueSheet({300}, false)).sense(), "GOOD");
    // A write that does not begin at the pause's first block is refused. The refusal is logged as
    // the report's first entry, and the session can still go on.
    EXPECT_EQ(host.write(-140, 10, audioFor(-140, 10)).sense(), "05/21/02");
    ASSERT_EQ(writeAudio(host, -150, 300).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");

    // A test write runs every check but leaves no .bin or .cue, only the report, and the medium
    // stays blank.
    EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.bin")));
    EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.cue")));
    std::string report = readFile(f.file("disc-001.report"));
    EXPECT_NE(report.find("test_write = 1"), std::string::npos) << report;
    EXPECT_NE(report.find("outcome = completed"), std::string::npos);
    EXPECT_NE(report.find("1 = WRITE(10) LBA -140 x 10; 05/21/02;"), std::string::npos);
    EXPECT_EQ(readDiscStatus(host), 0x00); // still blank
    // READ TOC on a blank is refused with 05/24/00.
    EXPECT_EQ(host.in(cdbReadToc(false, 0, 804), 804).sense(), "05/24/00");
    EXPECT_TRUE(f.drive->status().lastImage.empty());
}

struct CueCase {
    const char* what;
    Bytes sheet;
};

// Concatenates cue sheet entries into one sheet, in the order given.
Bytes join(std::initializer_list<Bytes> entries)
{
    Bytes out;
    for (const auto& e : entries)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

TEST(SessionAtOnce, ABadCueSheetIsRefusedWithInvalidFieldInParameterList)
{
    // Shared building blocks: a lead-in entry (track 0), track 1 index 00 at 0:00:00, index 01 at
    // 0:02:00, and a lead-out (0xAA) at 0:10:00.
    const Bytes leadIn = cueEntry(0x01, 0, 0, 0x01, 0, 0, 0);
    const Bytes t1i0 = cueEntry(0x01, 1, 0, 0, 0, 0, 0);
    const Bytes t1i1 = cueEntry(0x01, 1, 1, 0, 0, 2, 0);
    const Bytes leadOut = cueEntry(0x01, 0xAA, 1, 0x01, 0, 10, 0);
    const CueCase cases[] = {
        {"length not a multiple of 8", Bytes(12, 0)},
        {"no lead-in first", join({t1i0, t1i1, leadOut})},
        {"lead-out not last", join({leadIn, t1i0, t1i1, leadOut, cueEntry(0x01, 2, 1, 0, 0, 12, 0)})},
        {"track number skips", join({leadIn, t1i0, t1i1, cueEntry(0x01, 3, 1, 0, 0, 6, 0), leadOut})},
        {"times do not increase", join({leadIn, t1i0, t1i1, cueEntry(0x01, 2, 1, 0, 0, 2, 0), leadOut})},
        {"frame 75", join({leadIn, t1i0, cueEntry(0x01, 1, 1, 0, 0, 2, 75), leadOut})},
        {"ADR 5", join({leadIn, t1i0, cueEntry(0x05, 1, 1, 0, 0, 2, 0), leadOut})},
        {"data form of a data track", join({leadIn, t1i0, cueEntry(0x01, 1, 1, 0x10, 0, 2, 0), leadOut})},
        {"lead-in data form 02h", join({cueEntry(0x01, 0, 0, 0x02, 0, 0, 0), t1i0, t1i1, leadOut})},
        {"track 0 after the lead-in", join({leadIn, cueEntry(0x01, 0, 1, 0, 0, 0, 0), t1i1, leadOut})},
        {"no lead-out", join({leadIn, t1i0, t1i1})},
        {"track 100", join({leadIn, t1i0, t1i1, cueEntry(0x01, 100, 1, 0, 0, 6, 0), leadOut})},
        {"layout larger than the disc", join({leadIn, t1i0, t1i1, cueEntry(0x01, 0xAA, 1, 0x01, 80, 0, 0)})},
        {"ISRC inside its track's entries",
         join({leadIn, t1i0, Bytes{0x03, 1, 'U', 'S', 'A', 'B', 'C', '9'}, Bytes{0x03, 1, '9', '1', '2', '3', '4', '5'},
               t1i1, leadOut})},
    };
    // Each sheet gets a fresh drive. A refused sheet must leave no session open, so the following
    // write reports a sequence error (05/2C/00) rather than an address error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveFixture f;
        f.start();
        ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
        EXPECT_EQ(f.host->sendCueSheet(c.sheet).sense(), "05/26/00");
        EXPECT_EQ(f.host->write(-150, 10, audioFor(-150, 10)).sense(), "05/2C/00"); // no session
    }
}

// The catalog number is split over two 0x02 entries, and the ISRC over two 0x03 entries for track
// 1. These entries come before track 1's first entry; placed after it, the ISRC is refused in the
// test above.
TEST(SessionAtOnce, ACatalogNumberAndIsrcAreAccepted)
{
    DriveFixture f;
    f.start();
    Bytes sheet = join({Bytes{0x02, '1', '2', '3', '4', '5', '6', '7'}, Bytes{0x02, '8', '9', '0', '1', '2', '3', 0},
                        cueEntry(0x01, 0, 0, 0x01, 0, 0, 0), Bytes{0x03, 1, 'U', 'S', 'A', 'B', 'C', '9'},
                        Bytes{0x03, 1, '9', '1', '2', '3', '4', '5'}, cueEntry(0x01, 1, 0, 0, 0, 0, 0),
                        cueEntry(0x01, 1, 1, 0, 0, 2, 0), cueEntry(0x01, 0xAA, 1, 0x01, 0, 10, 0)});
    ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
    EXPECT_EQ(f.host->sendCueSheet(sheet).sense(), "GOOD");
}

TEST(SessionAtOnce, WritesOutOfPlaceOrShapeAreRefused)
{
    struct Case {
        const char* what;
        bool cdText;
        int lba;
        int blocks;
        std::size_t blockBytes;
        const char* sense;
    };
    // The address cases expect 05/21/02 and the block-size cases expect 05/24/00. Only the CD-TEXT
    // flag given to the cue sheet changes from case to case.
    const Case cases[] = {
        {"pause not written first", false, -140, 10, 2352, "05/21/02"},
        {"audio blocks of 2,448 bytes", false, -150, 10, 2448, "05/24/00"},
        {"lead-in without CD-TEXT declared", false, kLeadInStart, 10, 96, "05/21/02"},
        {"lead-in not at its start", true, kLeadInStart + 1, 10, 96, "05/21/02"},
        {"lead-in blocks of 2,352 bytes", true, kLeadInStart, 10, 2352, "05/24/00"},
        {"pause before the lead-in is complete", true, -150, 10, 2352, "05/21/02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveFixture f;
        f.start();
        ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
        ASSERT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, c.cdText)).sense(), "GOOD");
        // The buffer holds blocks × blockBytes bytes, so a size mismatch comes from the block size
        // alone.
        Bytes data(static_cast<std::size_t>(c.blocks) * c.blockBytes, 0);
        // Lead-in data is rebuilt from valid CD-TEXT blocks, so these cases fail on place or order
        // and never on a pack's CRC.
        if (c.blockBytes == 96)
            data = Bytes(); // filled below with valid packs
        if (c.blockBytes == 96) {
            auto blocks = rwBlocks(cdTextPacks("A", "B", {"C"}, {"D"}));
            // The generated blocks repeat in a cycle when there are fewer of them than c.blocks.
            for (int k = 0; k < c.blocks; ++k)
                data.insert(data.end(), blocks[k % blocks.size()].begin(), blocks[k % blocks.size()].end());
        }
        EXPECT_EQ(f.host->write(c.lba, c.blocks, data).sense(), c.sense);
    }
}

TEST(SessionAtOnce, APackWithAWrongCrcIsRefused)
{
    DriveFixture f;
    f.start();
    auto packs = cdTextPacks("Album", "Band", {"One"}, {"Two"});
    // Byte 17 is in the last two bytes of an 18-byte pack, where its CRC is kept. Flipping one bit
    // there leaves the text intact and the CRC wrong.
    packs[1][17] ^= 0x01;
    ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
    ASSERT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, true)).sense(), "GOOD");
    EXPECT_EQ(writeLeadIn(*f.host, kLeadInStart, rwBlocks(packs)).sense(), "05/26/00");
    std::string report = readFile(f.file("disc-001.report"));
    EXPECT_NE(report.find("05/26/00; a CD-TEXT pack at LBA -11634 has a wrong CRC"), std::string::npos) << report;
}

// The single track ends at LBA 300, where the lead-out begins.
TEST(SessionAtOnce, AWritePastTheLeadOutIsRefused)
{
    DriveFixture f;
    f.start();
    ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
    ASSERT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, false)).sense(), "GOOD");
    // The second argument to writeAudio is where writing stops, so this leaves the next expected
    // LBA at 290.
    ASSERT_EQ(writeAudio(*f.host, -150, 290).sense(), "GOOD");
    // Blocks 290 through 314 would run 15 blocks into the lead-out. The whole command is refused,
    // and the next expected LBA stays at 290.
    EXPECT_EQ(f.host->write(290, 25, audioFor(290, 25)).sense(), "05/21/02");
    // Ten blocks end exactly at 300, which fills the track.
    EXPECT_EQ(f.host->write(290, 10, audioFor(290, 10)).sense(), "GOOD");
    // No block of the lead-out is accepted from the host.
    EXPECT_EQ(f.host->write(300, 1, audioFor(300, 1)).sense(), "05/21/02");
}

TEST(SessionAtOnce, NoMediumAndANonBlankMediumAreRefused)
{
    {
        DriveFixture f;
        // With no medium, every medium command, including TEST UNIT READY, gets 02/3A/00.
        f.config.medium.kind = vdrive::MediumKind::None;
        f.start();
        EXPECT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, false)).sense(), "02/3A/00");
        EXPECT_EQ(f.host->write(-150, 10, audioFor(-150, 10)).sense(), "02/3A/00");
        EXPECT_EQ(f.host->testUnitReady().sense(), "02/3A/00");
    }
    {
        DriveFixture f;
        // A medium that is already written refuses a new cue sheet with 05/21/02, and reports
        // itself as an incomplete disc.
        f.config.faults.notBlank = true;
        f.start();
        ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
        EXPECT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, false)).sense(), "05/21/02");
        EXPECT_EQ(readDiscStatus(*f.host), 0x05); // incomplete disc
    }
}

} // namespace
