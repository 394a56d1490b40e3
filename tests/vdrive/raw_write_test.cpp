// Raw writing (write type 3): every block from the lead-in start to the end
// of the lead-out with host-made sub-channel, checked through its Q.
#include <functional>
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

using namespace mmctest;
using testsupport::readFile;

// Lead-out blocks the tests write after disc.leadOut: 90 seconds at 75 blocks a second. A full
// write therefore runs from LBA -300 to 900 + 6750 = 7650, and the report's lead_out_blocks = 6750
// shows that the drive counted each of them.
constexpr int kLeadOutBlocks = 6750;

// Lead-in of 150 blocks (start 99:58:00), track 1 at LBA 0, track 2 with a
// 150-frame pre-gap from LBA 300 and index 1 at 450, lead-out at 900.
RawDisc twoTrackDisc()
{
    // The fields are the lead-in start, then the index 1 start of each track, then the lead-out.
    // Track 2 is listed at 450, not at its pre-gap at 300. Blocks -300 to -151 are the lead-in and
    // -150 to -1 the pause before track 1, which matches the report's lead_in_blocks and
    // pause_blocks of 150.
    return RawDisc{-300, {0, 450}, 900, true};
}

// Must run before f.start(). It makes the drive's expected lead-in start agree with the disc's
// first block at LBA -300; a first write anywhere else is refused, as the -299 case below shows.
void useShortLeadIn(DriveFixture& f)
{
    f.config.medium.leadInStart = vdrive::Msf{99, 58, 0};
}

using BlockMaker = std::function<Bytes(int lba)>;

// Sends blocks from..to-1 in WRITE commands of at most 25 blocks, joining the maker's output for
// each LBA. It stops at the first answer that is not good and returns it; otherwise it returns the
// last answer. From -300 to 7650 that is 7950 blocks in 318 writes.
Answer writeRaw(Host& host, int from, int to, const BlockMaker& block)
{
    Answer last;
    for (int lba = from; lba < to;) {
        // The last group can be shorter: writing end - 10 to end sends a single group of 10
        // blocks.
        int n = std::min(25, to - lba);
        Bytes data;
        for (int k = 0; k < n; ++k) {
            Bytes b = block(lba + k);
            data.insert(data.end(), b.begin(), b.end());
        }
        last = host.write(lba, n, data);
        // Stopping here keeps the refused sense as the result. InconsistentSubChannelIsRefused
        // relies on writing ending at the group that holds the spoiled block.
        if (!last.good())
            return last;
        lba += n;
    }
    return last;
}

// The lambda keeps its own copy of the disc, so it outlives the caller's RawDisc. pw96 true gives
// the 96-byte sub-channel form; false gives the 16-byte form, which the 96-byte modes refuse.
BlockMaker blocksOf(const RawDisc& disc, bool pw96)
{
    return [disc, pw96](int lba) { return rawBlock(disc, lba, pw96); };
}

TEST(RawWrite, ATwoTrackDiscWithHandMadeQGivesItsLayout)
{
    DriveFixture f;
    useShortLeadIn(f);
    f.start();
    Host& host = *f.host;
    RawDisc disc = twoTrackDisc();
    // Write type 3 with data block type 1, as the report below records.
    ASSERT_EQ(host.selectWriteMode(3, 1).sense(), "GOOD");
    ASSERT_EQ(writeRaw(host, disc.leadInStart, disc.leadOut + kLeadOutBlocks, blocksOf(disc, false)).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");

    // At 75 blocks a second, track 2's INDEX 00 at 00:04:00 is LBA 300 and its INDEX 01 at
    // 00:06:00 is LBA 450.
    EXPECT_EQ(readFile(f.file("disc-001.cue")), "REM Written by the Sonatrix virtual drive\r\n"
                                                "FILE \"disc-001.bin\" BINARY\r\n"
                                                "  TRACK 01 AUDIO\r\n"
                                                "    INDEX 01 00:00:00\r\n"
                                                "  TRACK 02 AUDIO\r\n"
                                                "    INDEX 00 00:04:00\r\n"
                                                "    INDEX 01 00:06:00\r\n");
    // Only the program area, blocks 0-899, reaches the .bin; lead-in and lead-out blocks are not
    // kept.
    Bytes audio = audioFor(0, 900);
    EXPECT_EQ(readFile(f.file("disc-001.bin")), std::string(audio.begin(), audio.end()));

    // .sub: P, then Q with the CRC inverted as on the disc, then R-W.
    std::string sub = readFile(f.file("disc-001.sub"));
    // One 96-byte entry for each of the 900 program blocks.
    ASSERT_EQ(sub.size(), 900u * 96u);
    auto q = qFor(disc, 310); // track 2 pre-gap, counting down
    EXPECT_EQ(q[1], 0x02);
    EXPECT_EQ(q[2], 0x00);
    EXPECT_EQ(q[4], bcd(1)); // 140 frames to index 1: 00:01:65
    EXPECT_EQ(q[5], bcd(65));
    // Within a block's 96 bytes Q starts at byte 12, so q[i] sits at 310 * 96 + 12 + i. Only the
    // first CRC byte, q[10], is checked in inverted form.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(sub[310 * 96 + 12 + i]), q[i]) << i;
    EXPECT_EQ(static_cast<std::uint8_t>(sub[310 * 96 + 22]), static_cast<std::uint8_t>(~q[10]));
    EXPECT_EQ(static_cast<std::uint8_t>(sub[310 * 96]), 0);

    std::string report = readFile(f.file("disc-001.report"));
    EXPECT_NE(report.find("write_type = 3\ndata_block_type = 1"), std::string::npos) << report;
    EXPECT_NE(report.find("lead_in_blocks = 150\npause_blocks = 150\npause_audio_blocks = 150\nprogram_blocks = 900\nlead_out_blocks = 6750"),
              std::string::npos);

    // MSF addresses are LBA + 150. Track 1 at 00:02:00 is LBA 0, track 2 at 00:08:00 is 450 and
    // the lead-out at 00:14:00 is 900, so the TOC takes track 2's start from index 1, not from its
    // pre-gap.
    Answer toc = host.in(cdbReadToc(true, 0, 804), 804);
    ASSERT_TRUE(toc.good());
    EXPECT_EQ(toc.data, (Bytes{0, 26, 1, 2, 0, 0x10, 1, 0, 0, 0, 2, 0, 0, 0x10, 2, 0, 0, 0, 8, 0,
                               0, 0x10, 0xAA, 0, 0, 0, 14, 0}));
}

TEST(RawWrite, TheNinetySixByteFormsCarryTheCrcInverted)
{
    // Data block types 3 and 2 both carry 96-byte sub-channel. Each type gets its own fixture
    // because synchronizing ends the session.
    for (int type : {3, 2}) {
        SCOPED_TRACE(type);
        DriveFixture f;
        useShortLeadIn(f);
        f.start();
        RawDisc disc = twoTrackDisc();
        ASSERT_EQ(f.host->selectWriteMode(3, type).sense(), "GOOD");
        // The 16-byte form's block size is refused in a 96-byte mode.
        EXPECT_EQ(f.host->write(disc.leadInStart, 1, rawBlock(disc, disc.leadInStart, false)).sense(), "05/24/00");
        ASSERT_EQ(writeRaw(*f.host, disc.leadInStart, disc.leadOut + kLeadOutBlocks, blocksOf(disc, true)).sense(),
                  "GOOD");
        ASSERT_EQ(f.host->synchronizeCache().sense(), "GOOD");
        EXPECT_TRUE(std::filesystem::exists(f.file("disc-001.cue")));
        // The .sub holds 900 * 96 bytes whichever 96-byte type wrote it.
        EXPECT_EQ(std::filesystem::file_size(f.file("disc-001.sub")), 900u * 96u);
    }
}

// One way of spoiling the sub-channel. Every block from badLba on comes from spoil, the blocks
// before it are correct, and sense is what the refused write must answer.
struct RawCase {
    const char* what;
    int badLba;                 // the block that is spoiled (writes stop before its group)
    std::function<Bytes(const RawDisc&, int)> spoil;
    const char* sense;
};

// Recomputes the CRC over bytes 0-9 into bytes 10-11, high byte first. The block is then refused
// for the field the case altered, not for a bad CRC.
std::array<std::uint8_t, 12> withCrc(std::array<std::uint8_t, 12> q)
{
    std::uint16_t crc = crc16(q.data(), 10);
    q[10] = static_cast<std::uint8_t>(crc >> 8);
    q[11] = static_cast<std::uint8_t>(crc);
    return q;
}

TEST(RawWrite, InconsistentSubChannelIsRefused)
{
    const RawCase cases[] = {
        {"Q CRC wrong", -200,
         [](const RawDisc& d, int lba) {
             auto q = qFor(d, lba);
             // Flips the lowest bit of the CRC's second byte in the lead-in and leaves the rest of
             // Q as built.
             q[11] ^= 0x01;
             return rawBlockWithQ(lba, q, false);
         },
         "05/26/00"},
        {"absolute time is not LBA + 150", 100,
         [](const RawDisc& d, int lba) {
             auto q = qFor(d, lba);
             // At LBA 100 the correct frame is (100 + 150) % 75 = 25; this writes 26.
             q[9] = bcd((lba + 151) % 75);
             return rawBlockWithQ(lba, withCrc(q), false);
         },
         "05/26/00"},
        {"track number decreases", 460,
         [](const RawDisc& d, int lba) {
             auto q = qFor(d, lba);
             // Track 2 has begun at 450, so block 460 should say track 02.
             q[1] = 0x01;
             return rawBlockWithQ(lba, withCrc(q), false);
         },
         "05/26/00"},
        {"pre-gap does not count down", 320,
         [](const RawDisc& d, int lba) {
             auto q = qFor(d, lba);
             // At 320 the count to index 1 at 450 is 130 frames, 00:01:55; frame 55 becomes 5.
             q[5] = bcd(5);
             return rawBlockWithQ(lba, withCrc(q), false);
         },
         "05/26/00"},
        {"lead-in TOC disagrees with the program area", -300,
         [](const RawDisc& d, int lba) {
             RawDisc other = d;
             // Only the lead-in blocks, those below -150, describe track 2 at 451; the program
             // area still puts it at 450. Every block from -300 on passes through this lambda.
             other.trackStarts[1] = 451;
             return rawBlock(lba < -150 ? other : d, lba, false);
         },
         "05/26/00"},
        {"lead-in running time jumps", -250,
         [](const RawDisc& d, int lba) {
             auto q = qFor(d, lba);
             // Forces the lead-in's running frame to 70 from -250 on, so it no longer steps one
             // frame per block.
             q[5] = bcd(70);
             return rawBlockWithQ(lba, withCrc(q), false);
         },
         "05/26/00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveFixture f;
        useShortLeadIn(f);
        f.start();
        RawDisc disc = twoTrackDisc();
        ASSERT_EQ(f.host->selectWriteMode(3, 1).sense(), "GOOD");
        // Captures c and disc by reference; both outlive the writeRaw call made in this same
        // iteration.
        BlockMaker maker = [&](int lba) {
            return lba >= c.badLba ? c.spoil(disc, lba) : rawBlock(disc, lba, false);
        };
        Answer a = writeRaw(*f.host, disc.leadInStart, disc.leadOut + kLeadOutBlocks, maker);
        EXPECT_EQ(a.sense(), c.sense);
        std::string report = readFile(f.file("disc-001.report"));
        // A refused write still leaves a report file, checked here for its count = 1 line.
        EXPECT_NE(report.find("count = 1"), std::string::npos) << report;
    }
}

TEST(RawWrite, WritesOutOfOrderOrPastTheLeadOutAreRefused)
{
    DriveFixture f;
    useShortLeadIn(f);
    f.start();
    Host& host = *f.host;
    RawDisc disc = twoTrackDisc();
    ASSERT_EQ(host.selectWriteMode(3, 1).sense(), "GOOD");
    // Writing must begin at the lead-in start, -300; a first write at -299 gets the
    // invalid-address sense.
    EXPECT_EQ(host.write(-299, 1, rawBlock(disc, -299, false)).sense(), "05/21/02"); // not the lead-in start
    int end = disc.leadOut + kLeadOutBlocks;
    ASSERT_EQ(writeRaw(host, disc.leadInStart, end - 10, blocksOf(disc, false)).sense(), "GOOD");
    // A single 25-block write from end - 10 reaches 15 blocks past the lead-out and is refused
    // whole. The next write of the same 10 blocks from end - 10 is still accepted, so the refused
    // write took nothing.
    EXPECT_EQ(writeRaw(host, end - 10, end + 15, blocksOf(disc, false)).sense(), "05/21/02");
    EXPECT_EQ(writeRaw(host, end - 10, end, blocksOf(disc, false)).sense(), "GOOD");
    EXPECT_EQ(host.synchronizeCache().sense(), "GOOD");
    // Synchronizing after the last lead-out block closes the session and leaves the image files.
    EXPECT_FALSE(f.drive->status().sessionOpen);
    EXPECT_TRUE(std::filesystem::exists(f.file("disc-001.bin")));
}

TEST(RawWrite, WriteModesTheDriveDoesNotOfferAreRefused)
{
    {
        DriveFixture f;
        // Only data block type 1 is offered, so types 3 and 2 are refused.
        f.config.rawBlockTypes = {1};
        f.start();
        EXPECT_EQ(f.host->selectWriteMode(3, 3).sense(), "05/26/00");
        EXPECT_EQ(f.host->selectWriteMode(3, 2).sense(), "05/26/00");
        EXPECT_EQ(f.host->selectWriteMode(3, 1).sense(), "GOOD");
    }
    {
        DriveFixture f;
        // With raw writing off, write type 3 is refused whatever the block type.
        f.config.raw = false;
        f.start();
        EXPECT_EQ(f.host->selectWriteMode(3, 1).sense(), "05/26/00");
        EXPECT_EQ(f.host->selectWriteMode(1, 8).sense(), "05/26/00"); // track-at-once
        EXPECT_EQ(f.host->selectWriteMode(2, 1).sense(), "05/26/00"); // SAO needs block type 0
        EXPECT_EQ(f.host->selectWriteMode(2, 0).sense(), "GOOD");
    }
}

} // namespace
