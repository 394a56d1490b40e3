// A reader as real ones are: audio shifted by the read offset, a read
// cache, damaged sectors with C2 error pointers, sub-channel beside the
// audio, READ SUB-CHANNEL, and NOT READY while the disc spins up.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "drive_fixture.h"
#include "path_fixture.h"
#include "vdrive/cue_image_loader.h"

namespace {

using namespace mmctest;

// 2,352 bytes of audio per block, which is 588 stereo samples of 4 bytes each.
constexpr int kBlock = 2352;
constexpr int kSamples = 588;
// The image is 400 blocks long: 235,200 samples.
constexpr int kDiscBlocks = 400;

// Sample s of the file holds s + 1 as a 32-bit little-endian number, so
// every sample tells where it came from and none is zero.
Bytes sampleValue(long long s)
{
    auto v = static_cast<std::uint32_t>(s + 1);
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Returns blocks * 588 samples, blocks * 2,352 bytes: the file content that expected reads are cut
// from.
Bytes fileSamples(long long blocks)
{
    Bytes out;
    for (long long s = 0; s < blocks * kSamples; ++s) {
        Bytes v = sampleValue(s);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

// Two tracks: 1 at LBA 0, 2 with a pre-gap from 150 and index 1 at 225,
// index 2 at 300; track 2 has an ISRC and the disc a catalog number.
void writeDisc(const std::filesystem::path& dir)
{
    Bytes audio = fileSamples(kDiscBlocks);
    testsupport::writeFile(dir / "disc.bin", std::string(audio.begin(), audio.end()));
    testsupport::writeFile(dir / "disc.cue", "CATALOG 0724384260927\n"
                                             "FILE \"disc.bin\" BINARY\n"
                                             "  TRACK 01 AUDIO\n"
                                             "    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n"
                                             "    FLAGS PRE\n"
                                             "    ISRC GBAYE6700012\n"
                                             "    INDEX 00 00:02:00\n"
                                             "    INDEX 01 00:03:00\n"
                                             "    INDEX 02 00:04:00\n");
}

// Each construction writes disc.bin and disc.cue into one folder shared by every ReaderDrive. It
// then hands the drive keys that load that cue as its medium, followed by the test's own keys.
struct ReaderDrive {
    ReaderDrive(const std::string& keys, Path path = Path::Api, vdrive::DriveEnvironment environment = {})
        : drive(path, keysWithDisc(keys), std::move(environment))
    {
    }
    // Runs in the member initializer, so the files exist before PathDrive is built. A second drive
    // in the same test rewrites the same files with the same content.
    static std::string keysWithDisc(const std::string& keys)
    {
        writeDisc(folder.path());
        return "medium = image\nimage = " + (folder.path() / "disc.cue").string() + "\n" + keys;
    }
    Host& host() { return *drive.host; }

    // Static inline: one folder for the whole test program, which lasts as long as any drive uses
    // it.
    static inline testsupport::TempDir folder;
    PathDrive drive;
};

// In byte 9, 0x10 asks for the main channel and the error field sits in bits 1-2. Field 1 adds 294
// C2 bytes, 2 adds those and a block error byte for 296, and 3 is reserved. Byte 10 picks
// sub-channel: 2 gives 16 bytes of Q, 1 gives 96 raw P-W bytes, and 4 alone is refused.
Bytes cdbReadCdWith(int lba, int blocks, std::uint8_t errorField, std::uint8_t subchannel, bool mainChannel = true)
{
    Bytes c = cdbReadCd(lba, blocks);
    c[9] = static_cast<std::uint8_t>((mainChannel ? 0x10 : 0) | errorField << 1);
    c[10] = subchannel;
    return c;
}

Bytes block(const Answer& a, int index, int size = kBlock, int at = 0)
{
    auto from = a.data.begin() + static_cast<std::ptrdiff_t>(index) * size + at;
    // With a stride larger than a block and no offset, only the 2,352 main bytes are taken. With
    // an offset, the rest of the stride from there is taken: block(a, 3, 2368, 2352) is the 16 Q
    // bytes of block 3.
    return Bytes(from, from + (at == 0 && size > kBlock ? kBlock : size - at));
}

TEST(ReaderFlaws, TheReadOffsetShiftsEveryReadWithZerosBeyondTheDisc)
{
    struct Case {
        int offset;
        int lba;
        int blocks;
    };
    const Case cases[] = {
        {0, 0, 2},         {6, 0, 2},           {-6, 0, 2},          {667, 0, 3},
        {-1200, 0, 1},     {6, 200, 1},         {6, kDiscBlocks - 2, 2}, {-6, kDiscBlocks - 2, 2},
        {3000, kDiscBlocks - 1, 1}, {-3000, kDiscBlocks - 6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " lba " << c.lba);
        // Each case needs a fresh drive because the offset is a drive key.
        ReaderDrive f("read_offset = " + std::to_string(c.offset) + "\n");
        // Block L brings the samples that start `offset` samples before it.
        Bytes expected;
        // Offset 6 at LBA 0 starts at sample -6, so the first 24 bytes are zeros. Offset -3000 at
        // LBA 394 covers samples 234,672 to 238,199, and the last 3,000, from 235,200 on, are
        // zeros.
        for (long long s = static_cast<long long>(c.lba) * kSamples - c.offset;
             s < static_cast<long long>(c.lba + c.blocks) * kSamples - c.offset; ++s) {
            Bytes v = s < 0 || s >= static_cast<long long>(kDiscBlocks) * kSamples ? Bytes(4, 0) : sampleValue(s);
            expected.insert(expected.end(), v.begin(), v.end());
        }
        // The LBA, MSF and NEC forms must all shift the same way.
        for (const Bytes& cdb : {cdbReadCd(c.lba, c.blocks), cdbReadCdMsf(c.lba, c.blocks), cdbReadNec(c.lba, c.blocks)}) {
            Answer read = f.host().in(cdb, static_cast<std::size_t>(c.blocks) * kBlock);
            ASSERT_TRUE(read.good()) << read.sense();
            EXPECT_EQ(read.data, expected);
        }
        // The addressable blocks stay those of the disc.
        EXPECT_EQ(f.host().in(cdbReadCd(kDiscBlocks - 1, 2), 2 * kBlock).sense(), "05/21/00");
    }
}

TEST(ReaderFlaws, UnstableSectorsChangeEachReadAndTheirC2PointersNameTheBytes)
{
    // Block 101 reads damaged on its first two reads only. The read of block 100 first gives the
    // reference that block 0 of every answer must match.
    ReaderDrive f("unstable_read_lba = 101 2\n");
    const Bytes right = block(f.host().in(cdbReadCd(100, 1), kBlock), 0);
    // After the erase, clean is block 101 of the file: what the third read must return.
    Bytes clean = fileSamples(102);
    clean.erase(clean.begin(), clean.begin() + 101 * kBlock);
    std::vector<Bytes> seen;
    for (int read = 1; read <= 3; ++read) {
        SCOPED_TRACE(read);
        // Blocks 100-102 with C2 pointers and the block error byte (296 bytes).
        const int size = kBlock + 296;
        // Error field 2 adds 296 bytes to each block: 294 C2 bytes, then the block error byte at
        // offset 294.
        Answer a = f.host().in(cdbReadCdWith(100, 3, 2, 0), 3 * size);
        ASSERT_TRUE(a.good()) << a.sense();
        EXPECT_EQ(block(a, 0, size), right);
        Bytes data = block(a, 1, size);
        Bytes c2(a.data.begin() + size + kBlock, a.data.begin() + size + kBlock + 294);
        std::uint8_t blockError = a.data[static_cast<std::size_t>(size + kBlock + 294)];
        int changed = 0;
        for (int i = 0; i < kBlock; ++i) {
            bool differs = data[static_cast<std::size_t>(i)] != clean[static_cast<std::size_t>(i)];
            // Byte i is flagged by bit 7 - i % 8 of C2 byte i / 8, so byte 0 is the top bit of the
            // first C2 byte. Every changed byte must be flagged, and no other byte.
            bool flagged = (c2[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1;
            ASSERT_EQ(differs, flagged) << "byte " << i;
            changed += differs;
        }
        EXPECT_EQ(changed > 0, read <= 2);
        EXPECT_EQ(blockError != 0, read <= 2);
        // Block 102 carries no damage, so its whole error area is zero.
        EXPECT_EQ(Bytes(a.data.begin() + 2 * size + kBlock, a.data.begin() + 2 * size + kBlock + 296), Bytes(296, 0));
        seen.push_back(data);
    }
    EXPECT_NE(seen[0], seen[1]); // differently each time
    EXPECT_EQ(seen[2], clean);

    // A miscorrected block is wrong without C2 pointers; 294-byte form alone.
    ReaderDrive g("corrupt_read_lba = 50 always\n");
    Answer a = g.host().in(cdbReadCdWith(50, 1, 1, 0), kBlock + 294);
    ASSERT_TRUE(a.good()) << a.sense();
    Bytes upTo51 = fileSamples(51);
    EXPECT_NE(block(a, 0, kBlock + 294), Bytes(upTo51.begin() + 50 * kBlock, upTo51.end()));
    // The 294 C2 bytes are all zero although the data differs from the file.
    EXPECT_EQ(Bytes(a.data.begin() + kBlock, a.data.end()), Bytes(294, 0));
    EXPECT_EQ(g.host().in(cdbReadCdWith(50, 1, 3, 0), 4000).sense(), "05/24/00"); // error field 11b is reserved
}

TEST(ReaderFlaws, TheReadCacheAnswersWithWhatItHoldsLeastRecentlyUsedOutFirst)
{
    // 7 KB hold three blocks; block 10 reads differently at every read from the disc.
    ReaderDrive f("read_cache_kb = 7\nunstable_read_lba = 10 always\nread_error_lba = 12 always\n");
    Host& host = f.host();
    // Returns empty data for a refused read, so comparisons against it fail.
    auto read = [&](int lba) {
        Answer a = host.in(cdbReadCd(lba, 1), kBlock);
        return a.good() ? a.data : Bytes{};
    };
    Bytes first = read(10);
    EXPECT_EQ(read(10), first);          // from the cache
    // The refused read of 12 must take no place in the cache; otherwise 13 would push out 10
    // before the next check.
    EXPECT_EQ(host.in(cdbReadCd(12, 1), kBlock).sense(), "03/11/05");
    read(11);
    read(13);
    EXPECT_EQ(read(10), first);          // still cached: 10, 11, 13
    read(14);                            // 11 goes, the least recently used
    read(15);                            // then 13
    EXPECT_EQ(read(10), first);
    read(16);                            // now 14 goes
    read(17);
    read(18);                            // and at last 10
    Bytes again = read(10);
    EXPECT_FALSE(again.empty());
    EXPECT_NE(again, first);             // read from the disc anew

    // Without a cache every read meets the damage.
    ReaderDrive g("unstable_read_lba = 10 always\n");
    Answer one = g.host().in(cdbReadCd(10, 1), kBlock);
    Answer two = g.host().in(cdbReadCd(10, 1), kBlock);
    // Without a cache, two reads of the unstable block differ.
    EXPECT_NE(one.data, two.data);
}

TEST(ReaderFlaws, ACachedBlockHidesTheFaultsBehindIt)
{
    // Read once wrong, the block stays wrong while the cache holds it.
    ReaderDrive f("read_cache_kb = 64\ncorrupt_read_lba = 12\n");
    Answer first = f.host().in(cdbReadCd(12, 1), kBlock);
    Answer second = f.host().in(cdbReadCd(12, 1), kBlock);
    ASSERT_TRUE(second.good());
    EXPECT_EQ(second.data, first.data);
    ReaderDrive g("corrupt_read_lba = 12\n");
    Answer wrong = g.host().in(cdbReadCd(12, 1), kBlock);
    Answer right = g.host().in(cdbReadCd(12, 1), kBlock);
    // The corruption comes out the same on both drives, so g's first read equals f's.
    EXPECT_EQ(wrong.data, first.data);
    EXPECT_NE(right.data, wrong.data);
}

// Q bytes 0-11 as the test expects them, built from the Red Book by hand.
std::array<std::uint8_t, 12> expectedQ(int lba)
{
    // LBA 200 gives track 2, index 0 and relative 225 - 200 = 25 counting down (00:00:25), with
    // absolute 350, 00:04:50.
    std::array<std::uint8_t, 12> q{};
    int absolute = lba + 150;
    bool track2 = lba >= 150;
    int index = lba < 150 ? 1 : lba < 225 ? 0 : lba < 300 ? 1 : 2;
    int relative = !track2 ? lba : lba < 225 ? 225 - lba : lba - 225;
    // Track 2's control nibble 1 goes with its FLAGS PRE; the low nibble is mode 1. Byte 6 stays
    // zero.
    q[0] = static_cast<std::uint8_t>((track2 ? 0x10 : 0x00) | 0x01);
    q[1] = bcd(track2 ? 2 : 1);
    q[2] = bcd(index);
    q[3] = bcd(relative / 4500);
    q[4] = bcd(relative / 75 % 60);
    q[5] = bcd(relative % 75);
    q[7] = bcd(absolute / 4500);
    q[8] = bcd(absolute / 75 % 60);
    q[9] = bcd(absolute % 75);
    // Stored uninverted, high byte first; the raw P-W form below inverts both bytes.
    std::uint16_t crc = crc16(q.data(), 10);
    q[10] = static_cast<std::uint8_t>(crc >> 8);
    q[11] = static_cast<std::uint8_t>(crc);
    return q;
}

TEST(ReaderFlaws, SubChannelComesWithEveryBlockReadAsTheDiscHoldsIt)
{
    ReaderDrive f("read_offset = 48\n"); // the offset shifts audio, never the sub-channel
    Host& host = f.host();
    const int size = kBlock + 16;
    // All 400 blocks come in one command, 2,368 bytes each: the main block, then 16 bytes of Q.
    Answer a = host.in(cdbReadCdWith(0, kDiscBlocks, 0, 2), static_cast<std::size_t>(kDiscBlocks) * size);
    ASSERT_TRUE(a.good()) << a.sense();
    std::map<int, int> modeFrames; // (100-block window * 10 + mode) -> count
    for (int lba = 0; lba < kDiscBlocks; ++lba) {
        SCOPED_TRACE(lba);
        Bytes sub = block(a, lba, size, kBlock);
        ASSERT_EQ(sub.size(), 16u);
        // Q fills bytes 0-11; the last four bytes are zero.
        EXPECT_EQ(Bytes(sub.begin() + 12, sub.end()), Bytes(4, 0));
        std::uint16_t crc = crc16(sub.data(), 10);
        EXPECT_EQ(sub[10], crc >> 8);
        EXPECT_EQ(sub[11], crc & 0xFF);
        int mode = sub[0] & 0x0F;
        // LBA 260 is absolute 410 in window 4, so a mode 2 frame there counts under key 42.
        modeFrames[(lba + 150) / 100 * 10 + mode]++;
        if (mode == 1) {
            auto q = expectedQ(lba);
            EXPECT_EQ(Bytes(sub.begin(), sub.begin() + 12), Bytes(q.begin(), q.end()));
        } else if (mode == 2) { // catalog number 0724384260927, then zero, AFRAME
            EXPECT_EQ(Bytes(sub.begin() + 1, sub.begin() + 10),
                      (Bytes{0x07, 0x24, 0x38, 0x42, 0x60, 0x92, 0x70, 0x00, bcd((lba + 150) % 75)}));
        } else {
            ASSERT_EQ(mode, 3);
            ASSERT_GE(lba, 225); // only within track 2's index 1 and on
            // G=17h B=12h A=11h Y=29h E=15h in six bits each, then 6700012 in BCD.
            EXPECT_EQ(Bytes(sub.begin() + 1, sub.begin() + 10),
                      (Bytes{0x5D, 0x24, 0x69, 0x54, 0x67, 0x00, 0x01, 0x20, bcd((lba + 150) % 75)}));
            EXPECT_EQ(sub[0] >> 4, 0x1); // the track's CONTROL
        }
    }
    // Every whole window of 100 blocks read (absolute frames 200-499) has
    // the catalog number, and the one inside track 2 its ISRC.
    for (int window = 2; window <= 4; ++window)
        EXPECT_GE(modeFrames[window * 10 + 2], 1) << window;
    // Window 4, absolute 400-499, is LBA 250-349: all past track 2's INDEX 01, so its ISRC must
    // appear. Windows 1 and 5 are read only in part.
    EXPECT_GE(modeFrames[4 * 10 + 3], 1);

    // Raw P-W: Q in bit 6 with the CRC inverted, the rest zero; main channel left out.
    Answer raw = host.in(cdbReadCdWith(226, 2, 0, 1, false), 2 * 96);
    ASSERT_TRUE(raw.good()) << raw.sense();
    for (int b = 0; b < 2; ++b) {
        auto q = expectedQ(226 + b);
        // Both CRC bytes are inverted in the raw form.
        q[10] = static_cast<std::uint8_t>(~q[10]);
        q[11] = static_cast<std::uint8_t>(~q[11]);
        for (int i = 0; i < 96; ++i) {
            std::uint8_t byte = raw.data[static_cast<std::size_t>(b * 96 + i)];
            EXPECT_EQ(byte & ~0x40, 0);
            // Q bit i of 96 sits in bit 6 of byte i, taken from q[i / 8] most significant bit
            // first.
            EXPECT_EQ((byte >> 6) & 1, (q[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1) << i;
        }
    }
    EXPECT_EQ(host.in(cdbReadCdWith(0, 1, 0, 4), kBlock + 96).sense(), "05/24/00"); // R-W alone is not offered
}

// 0x02 in byte 1 asks for MSF addresses and 0x40 in byte 2 for sub-channel data. Byte 3 is the
// format (1 position, 2 catalog number, 3 ISRC), byte 6 the track, and bytes 7-8 the allocation,
// high byte first.
Bytes cdbReadSubChannel(bool msf, int format, int track, int allocation)
{
    Bytes c(10, 0);
    c[0] = 0x42;
    c[1] = msf ? 0x02 : 0x00;
    c[2] = 0x40;
    c[3] = static_cast<std::uint8_t>(format);
    c[6] = static_cast<std::uint8_t>(track);
    c[7] = static_cast<std::uint8_t>(allocation >> 8);
    c[8] = static_cast<std::uint8_t>(allocation);
    return c;
}

TEST(ReaderFlaws, ReadSubChannelTellsThePositionTheCatalogNumberAndIsrcs)
{
    ReaderDrive f("");
    Host& host = f.host();
    // The reported position is that of the last block read.
    ASSERT_TRUE(host.in(cdbReadCd(200, 1), kBlock).good()); // in track 2's pre-gap
    // In LBA form the absolute address is 200 itself, and the relative one counts down to index 1
    // at 225 as a negative number.
    Answer lba = host.in(cdbReadSubChannel(false, 1, 0, 16), 16);
    ASSERT_TRUE(lba.good()) << lba.sense();
    EXPECT_EQ(lba.data, (Bytes{0, 0x15, 0, 12, 1, 0x11, 2, 0, 0, 0, 0, 200, 0xFF, 0xFF, 0xFF, 0xE7})); // -25
    ASSERT_TRUE(host.in(cdbReadCd(310, 1), kBlock).good());
    Answer msf = host.in(cdbReadSubChannel(true, 1, 0, 16), 16);
    ASSERT_TRUE(msf.good());
    // 310 is absolute 460, 00:06:10 in MSF form. It is index 2 because it lies past 300, and 310 -
    // 225 = 85 frames into track 2, 00:01:10.
    EXPECT_EQ(msf.data, (Bytes{0, 0x15, 0, 12, 1, 0x11, 2, 2, 0, 0, 6, 10, 0, 0, 1, 10}));

    Answer catalog = host.in(cdbReadSubChannel(false, 2, 0, 24), 24);
    ASSERT_TRUE(catalog.good());
    EXPECT_EQ(catalog.data[3], 20);
    // 0x80 marks the catalog number valid; its 13 digits follow as characters.
    EXPECT_EQ(catalog.data[8], 0x80);
    EXPECT_EQ(std::string(catalog.data.begin() + 9, catalog.data.begin() + 22), "0724384260927");

    Answer isrc = host.in(cdbReadSubChannel(false, 3, 2, 24), 24);
    ASSERT_TRUE(isrc.good());
    // Track 2's control and ADR byte, 0x11, then its number.
    EXPECT_EQ(isrc.data[5], 0x11);
    EXPECT_EQ(isrc.data[6], 2);
    EXPECT_EQ(isrc.data[8], 0x80);
    EXPECT_EQ(std::string(isrc.data.begin() + 9, isrc.data.begin() + 21), "GBAYE6700012");
    EXPECT_EQ(host.in(cdbReadSubChannel(false, 3, 1, 24), 24).data[8], 0x00); // track 1 has none
    // The disc has no track 3.
    EXPECT_EQ(host.in(cdbReadSubChannel(false, 3, 3, 24), 24).sense(), "05/24/00");
    // 9 is no known format.
    EXPECT_EQ(host.in(cdbReadSubChannel(false, 9, 0, 24), 24).sense(), "05/24/00");
    Bytes headerOnly = cdbReadSubChannel(false, 1, 0, 16);
    headerOnly[2] = 0; // SubQ clear: the header alone
    EXPECT_EQ(host.in(headerOnly, 16).data, (Bytes{0, 0x15, 0, 0}));
}

TEST(ReaderFlaws, TheDriveIsNotReadyWhileItSpinsUp)
{
    // The manual clock moves only on advance(), so the waits below are exact.
    auto clock = std::make_shared<ManualClock>();
    vdrive::DriveEnvironment environment;
    environment.clock = clock;
    ReaderDrive f("spin_up_ms = 2000\n", Path::Api, environment); // has met the power-on attention
    Host& host = f.host();
    using std::chrono::milliseconds;
    auto readable = [&] { return host.in(cdbReadCd(0, 1), kBlock).sense(); };
    // INQUIRY answers during spin-up; commands that need the medium do not.
    EXPECT_EQ(host.testUnitReady().sense(), "02/04/01");
    EXPECT_EQ(readable(), "02/04/01");
    EXPECT_TRUE(host.in(cdbInquiry(36), 36).good());
    // Spin-up ends exactly 2,000 ms after start; at 1,999 ms it is still too soon.
    clock->advance(milliseconds(1999));
    EXPECT_EQ(host.testUnitReady().sense(), "02/04/01");
    clock->advance(milliseconds(1));
    EXPECT_EQ(host.testUnitReady().sense(), "GOOD");
    EXPECT_EQ(readable(), "GOOD");

    // Eject and load: the attention first, then the spin-up again.
    ASSERT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD");
    EXPECT_EQ(host.testUnitReady().sense(), "02/3A/02");
    clock->advance(milliseconds(5000)); // an open tray does not spin
    ASSERT_EQ(host.none(cdbStartStop(true, true)).sense(), "GOOD");
    // After the tray closes, the first TEST UNIT READY reports the medium change and only then
    // becoming ready. The 5,000 ms with the tray open do not count, so a fresh 2,000 ms is needed.
    EXPECT_EQ(host.testUnitReady().sense(), "06/28/00");
    EXPECT_EQ(host.testUnitReady().sense(), "02/04/01");
    clock->advance(milliseconds(2000));
    EXPECT_EQ(readable(), "GOOD");
}

TEST(ReaderFlaws, PregapAndPostgapAreSilenceBetweenTheFilesSectors)
{
    testsupport::TempDir dir;
    Bytes audio = fileSamples(300);
    testsupport::writeFile(dir / "gaps.bin", std::string(audio.begin(), audio.end()));
    testsupport::writeFile(dir / "gaps.cue", "FILE \"gaps.bin\" BINARY\n"
                                             "TRACK 01 AUDIO\n"
                                             "  PREGAP 00:01:00\n"
                                             "  INDEX 01 00:00:00\n"
                                             "  POSTGAP 00:00:10\n"
                                             "TRACK 02 AUDIO\n"
                                             "  PREGAP 00:00:20\n"
                                             "  INDEX 01 00:02:00\n");
    auto load = vdrive::loadCueImage(dir / "gaps.cue");
    ASSERT_TRUE(load.image) << load.error->argument;
    const auto& layout = load.image->layout;
    // PREGAP 00:01:00 adds 75 silent blocks before track 1's INDEX 01, so reading starts at -75.
    EXPECT_EQ(load.image->firstReadableLba, -75);
    EXPECT_EQ(layout.tracks[0].pregapStart, -75);
    EXPECT_EQ(layout.tracks[0].start, 0);
    EXPECT_EQ(layout.tracks[1].pregapStart, 160); // after 150 blocks of audio and 10 of post-gap
    // Track 2's PREGAP 00:00:20 is 20 blocks, 160-179, so its INDEX 01 lands at 180 and takes file
    // sector 150 (00:02:00).
    EXPECT_EQ(layout.tracks[1].start, 180);
    // File sectors 150-299 fill LBAs 180-329, so the lead-out is 330.
    EXPECT_EQ(layout.leadOut, 330);

    DriveFixture f;
    f.start();
    ASSERT_FALSE(f.drive->insertImage(dir / "gaps.cue"));
    f.host->testUnitReady();
    // 405 blocks: 75 of pre-gap and 330 up to the lead-out.
    Answer all = f.host->in(cdbReadCd(-75, 405), 405 * kBlock);
    ASSERT_TRUE(all.good()) << all.sense();
    // The answer's block index is LBA + 75, since the read began at -75.
    auto disc = [&](int lba) { return block(all, lba + 75); };
    auto file = [&](int sector) { return Bytes(audio.begin() + sector * kBlock, audio.begin() + (sector + 1) * kBlock); };
    const Bytes silence(kBlock, 0);
    EXPECT_EQ(disc(-75), silence);
    EXPECT_EQ(disc(-1), silence);
    EXPECT_EQ(disc(0), file(0));
    EXPECT_EQ(disc(149), file(149));
    EXPECT_EQ(disc(150), silence);
    EXPECT_EQ(disc(179), silence);
    // File sector 150 lands 30 blocks later than in the file: after 10 blocks of post-gap and 20
    // of pre-gap.
    EXPECT_EQ(disc(180), file(150));
    EXPECT_EQ(disc(329), file(299));
}

TEST(ReaderFlaws, EveryKeyThroughTheAspiManager)
{
    // The same faults on the ASPI path, where time is real.
    ReaderDrive f("read_offset = 6\nread_cache_kb = 64\nunstable_read_lba = 20 1\ncorrupt_read_lba = 30\n"
                  "spin_up_ms = 20\n",
                  Path::Aspi);
    Host& host = f.host();
    // A host waits while the drive becomes ready.
    std::string ready;
    // Polls every 10 ms for up to 500 tries, far beyond the 20 ms spin-up.
    for (int poll = 0; poll < 500 && (ready = host.testUnitReady().sense()) == "02/04/01"; ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ready, "GOOD");
    Bytes expected;
    // Block 20 with read offset 6 holds samples 11,754 to 12,341.
    for (long long s = 20LL * kSamples - 6; s < 21LL * kSamples - 6; ++s) {
        Bytes v = sampleValue(s);
        expected.insert(expected.end(), v.begin(), v.end());
    }
    // Error field 1 plus Q gives 2,352 + 294 + 16 bytes. This first read of 20 is its only damaged
    // one, so the data differs and C2 bytes are set.
    Answer first = host.in(cdbReadCdWith(20, 1, 1, 2), kBlock + 294 + 16);
    ASSERT_TRUE(first.good()) << first.sense();
    EXPECT_NE(block(first, 0, kBlock + 294 + 16), expected);
    EXPECT_NE(Bytes(first.data.begin() + kBlock, first.data.begin() + kBlock + 294), Bytes(294, 0));
    Answer cached = host.in(cdbReadCdWith(20, 1, 1, 2), kBlock + 294 + 16);
    EXPECT_EQ(cached.data, first.data); // the cache keeps the damaged read
    Answer sub = host.in(cdbReadSubChannel(false, 1, 0, 16), 16);
    // Byte 11 is the low byte of the absolute LBA: 20, from the last read, which the cache
    // answered.
    EXPECT_EQ(sub.data.at(11), 20);
    Answer corrupt = host.in(cdbReadCd(30, 1), kBlock);
    Answer again = host.in(cdbReadCd(30, 1), kBlock);
    EXPECT_EQ(corrupt.data, again.data); // once, then cached as read
}

TEST(ReaderFlaws, TheNewKeysAreCheckedWhenTheFileIsRead)
{
    struct Case {
        const char* line;
        bool good;
    };
    // -3000 is accepted and 3001 refused. A count must be a positive number or always, so 0, once
    // and twice fail. read_cache_kb accepts 0 and refuses negative values.
    const Case cases[] = {
        {"read_offset = -3000", true},      {"read_offset = 3001", false},  {"write_offset = 48", true},
        {"write_offset = x", false},        {"read_cache_kb = 0", true},    {"read_cache_kb = -1", false},
        {"unstable_read_lba = 5", true},    {"unstable_read_lba = 5 3", true}, {"unstable_read_lba = 5 always", true},
        {"unstable_read_lba = 5 0", false}, {"unstable_read_lba = 5 once", false}, {"corrupt_write_lba = 7 always", true},
        {"corrupt_write_lba = 7 twice", false}, {"spin_up_ms = 1500", true}, {"spin_up_ms = -5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line is parsed as the only key of a section [D]; a load error means the value was
        // refused.
        auto load = vdrive::parseDriveConfigs(std::string("[D]\n") + c.line + "\n", "/tmp/vdrive.ini");
        EXPECT_EQ(!load.error, c.good);
    }
    auto load = vdrive::parseDriveConfigs("[D]\nunstable_read_lba = 5 always\nread_offset = -48\n", "/tmp/vdrive.ini");
    ASSERT_FALSE(load.error);
    // always sets the fault's always flag, and read_offset keeps its negative value.
    EXPECT_TRUE(load.drives[0].faults.unstableRead->always);
    EXPECT_EQ(load.drives[0].readOffset, -48);
}

} // namespace
