/*
 * Builds MMC command blocks, cue sheets, CD-TEXT packs and raw blocks with a Q sub-channel for the
 * tests, and sends commands to a `base::ScsiTarget` through `Host`. `none`, `in` and `out` each
 * make one `execute` call with a data direction and wrap the result in an `Answer`.
 * `selectWriteMode` chains them, reading page 05h before writing it back. One CRC table, built on
 * first use, serves both CD-TEXT pack sealing and the Q channel. `cdTextPacks` numbers every pack
 * from one running sequence, and `rwBlocks` then spreads those packs over 96-byte R-W blocks.
 */
#include "mmc_host.h"

#include <cstdio>

namespace mmctest {

namespace {

// Entry i is the CRC of the single byte i from a zero register, shifted MSB first with polynomial
// 1021h. For example, i = 1 starts at 0100h, reaches 8000h after seven shifts, and the eighth
// shift gives 1021h.
std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t v = static_cast<std::uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k)
            v = static_cast<std::uint16_t>(v & 0x8000 ? (v << 1) ^ 0x1021 : v << 1);
        table[i] = v;
    }
    return table;
}

// Writes big-endian, as CDB fields are laid out; the caller must leave room for four bytes at
// `at`.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

// Only the low 16 bits are written, so callers put any higher byte (as the 24-bit lengths need)
// into the byte before.
void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// 75 frames per second and 4500 per minute, each part in BCD; 4650 frames gives 01 02 00. Expects
// a non-negative count under 100 minutes.
void putMsfBcd(std::array<std::uint8_t, 12>& q, std::size_t at, int frames)
{
    q[at] = bcd(frames / 4500);
    q[at + 1] = bcd(frames / 75 % 60);
    q[at + 2] = bcd(frames % 75);
}

} // namespace

// The static table is initialised once on first call. Each step indexes it by the register's top
// byte XORed with the next data byte.
std::uint16_t crc16(const std::uint8_t* data, std::size_t n)
{
    static const auto table = makeTable();
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

// Packs 0..99 into two nibbles, so 42 becomes 42h; larger values do not fit.
std::uint8_t bcd(int v)
{
    return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}

// Any status other than CHECK CONDITION collapses to "FAILED". Otherwise the text is key/ASC/ASCQ
// in hex, eight characters that fit the 16-byte buffer.
std::string Answer::sense() const
{
    if (good())
        return "GOOD";
    if (result.status != base::kStatusCheckCondition)
        return "FAILED";
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X/%02X", result.senseKey(), result.asc(), result.ascq());
    return text;
}

Answer Host::none(const Bytes& cdb)
{
    Answer a;
    a.result = drive_.execute(cdb, base::DataDirection::None, {});
    return a;
}

// Prefills with EEh so bytes the drive never wrote are easy to spot, then trims `data` to the
// count the drive reports as transferred.
Answer Host::in(const Bytes& cdb, std::size_t length)
{
    Answer a;
    a.data.assign(length, 0xEE);
    a.result = drive_.execute(cdb, base::DataDirection::In, a.data);
    a.data.resize(a.result.transferred);
    return a;
}

// `execute` is handed a local copy rather than the caller's const data.
Answer Host::out(const Bytes& cdb, const Bytes& data)
{
    Answer a;
    Bytes copy = data;
    a.result = drive_.execute(cdb, base::DataDirection::Out, copy);
    return a;
}

// MODE SENSE(10) returns an 8-byte header and then the 34h-byte page. The new list gets a zeroed
// 8-byte header followed by that page, so bytes 8.. of the list are page bytes 0.. and no block
// descriptor is sent.
Answer Host::selectWriteMode(int writeType, int dataBlockType, bool testWrite, bool bufe)
{
    Answer sensed = in(cdbModeSense(0x05, 8 + 0x34 + 108), 8 + 0x34 + 108);
    if (!sensed.good())
        return sensed;
    Bytes list(8, 0);
    list.insert(list.end(), sensed.data.begin() + 8, sensed.data.begin() + 8 + 0x34);
    // Clears PS and SPF in page byte 0; PS must be zero in MODE SELECT.
    list[8] &= 0x3F;
    // Page byte 2 keeps bits 7 and 5, then takes the write type in the low nibble, Test Write
    // (10h) and BUFE (40h); `startSessionAtOnce` uses write type 2.
    list[10] = static_cast<std::uint8_t>((list[10] & 0xA0) | writeType | (testWrite ? 0x10 : 0) | (bufe ? 0x40 : 0));
    // Zeroes page byte 3 (multi-session, FP, Copy, track mode) and, below, page byte 8 (session
    // format); the data block type replaces the low nibble of page byte 4.
    list[11] = 0;
    list[12] = static_cast<std::uint8_t>((list[12] & 0xF0) | dataBlockType);
    list[16] = 0;
    return out(cdbModeSelect(static_cast<int>(list.size())), list);
}

Answer Host::selectBlockLength(int length)
{
    // A mode header whose byte 7 declares one 8-byte block descriptor, whose last three bytes
    // carry the length; 2048 becomes 00 08 00.
    Bytes list(16, 0);
    list[7] = 8; // block descriptor length
    list[13] = static_cast<std::uint8_t>(length >> 16);
    list[14] = static_cast<std::uint8_t>(length >> 8);
    list[15] = static_cast<std::uint8_t>(length);
    return out(cdbModeSelect(static_cast<int>(list.size())), list);
}

Answer Host::sendCueSheet(const Bytes& sheet)
{
    return out(cdbSendCueSheet(static_cast<int>(sheet.size())), sheet);
}

Answer Host::write(int lba, int blocks, const Bytes& data)
{
    return out(cdbWrite10(lba, blocks), data);
}

Answer Host::synchronizeCache()
{
    return none(Bytes{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

Answer Host::testUnitReady()
{
    return none(Bytes{0x00, 0, 0, 0, 0, 0});
}

Bytes cdbInquiry(int allocation)
{
    Bytes c{0x12, 0, 0, 0, 0, 0};
    // Allocation length sits in bytes 3-4 of this 6-byte CDB.
    put16(c, 3, static_cast<std::uint32_t>(allocation));
    return c;
}

Bytes cdbModeSense(int page, int allocation, int pageControl)
{
    Bytes c(10, 0);
    c[0] = 0x5A;
    // Page control occupies the top two bits of byte 2; the default of 0 asks for current values.
    c[2] = static_cast<std::uint8_t>(pageControl << 6 | page);
    put16(c, 7, static_cast<std::uint32_t>(allocation));
    return c;
}

Bytes cdbModeSelect(int length)
{
    Bytes c(10, 0);
    c[0] = 0x55;
    // Sets the PF bit so the parameter list is read as page format.
    c[1] = 0x10;
    put16(c, 7, static_cast<std::uint32_t>(length));
    return c;
}

Bytes cdbWrite10(int lba, int blocks)
{
    Bytes c(10, 0);
    c[0] = 0x2A;
    put32(c, 2, static_cast<std::uint32_t>(lba));
    put16(c, 7, static_cast<std::uint32_t>(blocks));
    return c;
}

Bytes cdbSendCueSheet(int length)
{
    Bytes c(10, 0);
    c[0] = 0x5D;
    // The cue sheet length is 24 bits across bytes 6-8.
    c[6] = static_cast<std::uint8_t>(length >> 16);
    put16(c, 7, static_cast<std::uint32_t>(length));
    return c;
}

Bytes cdbReadDiscInformation(int allocation)
{
    Bytes c(10, 0);
    c[0] = 0x51;
    put16(c, 7, static_cast<std::uint32_t>(allocation));
    return c;
}

Bytes cdbReadTrackInformation(int addressType, std::uint32_t address, int allocation)
{
    Bytes c(10, 0);
    c[0] = 0x52;
    c[1] = static_cast<std::uint8_t>(addressType);
    put32(c, 2, address);
    put16(c, 7, static_cast<std::uint32_t>(allocation));
    return c;
}

Bytes cdbReadToc(bool msf, int startTrack, int allocation)
{
    Bytes c(10, 0);
    c[0] = 0x43;
    // Byte 1 bit 1 asks for MSF addresses; the format field stays 0.
    c[1] = msf ? 0x02 : 0x00;
    c[6] = static_cast<std::uint8_t>(startTrack);
    put16(c, 7, static_cast<std::uint32_t>(allocation));
    return c;
}

Bytes cdbReadCd(int lba, int blocks)
{
    Bytes c(12, 0);
    c[0] = 0xBE;
    put32(c, 2, static_cast<std::uint32_t>(lba));
    // The transfer length is 24 bits in bytes 6-8. Byte 9 value 10h selects user data only, which
    // is 2352 bytes per audio block, as the tests expect.
    c[6] = static_cast<std::uint8_t>(blocks >> 16);
    put16(c, 7, static_cast<std::uint32_t>(blocks));
    c[9] = 0x10;
    return c;
}

Bytes cdbReadCdMsf(int lba, int blocks)
{
    Bytes c(12, 0);
    c[0] = 0xB9;
    // Converts LBA to absolute MSF by adding the 150-frame offset; the end address is exclusive,
    // in binary, not BCD. LBA 0 with 2 blocks gives 00:02:00 to 00:02:02.
    int start = lba + 150;
    int end = start + blocks;
    c[3] = static_cast<std::uint8_t>(start / 4500);
    c[4] = static_cast<std::uint8_t>(start / 75 % 60);
    c[5] = static_cast<std::uint8_t>(start % 75);
    c[6] = static_cast<std::uint8_t>(end / 4500);
    c[7] = static_cast<std::uint8_t>(end / 75 % 60);
    c[8] = static_cast<std::uint8_t>(end % 75);
    c[9] = 0x10;
    return c;
}

Bytes cdbRead10(int lba, int blocks)
{
    Bytes c(10, 0);
    c[0] = 0x28;
    put32(c, 2, static_cast<std::uint32_t>(lba));
    put16(c, 7, static_cast<std::uint32_t>(blocks));
    return c;
}

Bytes cdbReadNec(int lba, int blocks)
{
    // Same layout as READ(10); only the opcode differs.
    Bytes c = cdbRead10(lba, blocks);
    c[0] = 0xD4;
    return c;
}

Bytes cdbReadPlextor(int lba, int blocks)
{
    Bytes c(12, 0);
    c[0] = 0xD8;
    put32(c, 2, static_cast<std::uint32_t>(lba));
    // Block count goes in bytes 8-9, while bytes 6-7 stay zero.
    put16(c, 8, static_cast<std::uint32_t>(blocks));
    return c;
}

Bytes cdbPlayAudio12(int lba, int length)
{
    Bytes c(12, 0);
    c[0] = 0xA5;
    put32(c, 2, static_cast<std::uint32_t>(lba));
    put32(c, 6, static_cast<std::uint32_t>(length));
    return c;
}

Bytes cdbStartStop(bool loadEject, bool start)
{
    // LoEj is bit 1 and Start is bit 0: (true, false) ejects and (true, true) loads, as the tests
    // use them.
    return Bytes{0x1B, 0, 0, 0, static_cast<std::uint8_t>((loadEject ? 2 : 0) | (start ? 1 : 0)), 0};
}

Bytes cdbBlank(int type)
{
    Bytes c(12, 0);
    c[0] = 0xA1;
    // 10h is the Immed bit and the low bits carry the blanking type.
    c[1] = static_cast<std::uint8_t>(0x10 | type);
    return c;
}

Bytes cdbSetCdSpeed(int writeKbps)
{
    Bytes c(12, 0);
    c[0] = 0xBB;
    // A read speed of FFFFh asks for the maximum; the write speed is in kB/s.
    put16(c, 2, 0xFFFF);
    put16(c, 4, static_cast<std::uint32_t>(writeKbps));
    return c;
}

Bytes cueEntry(int ctlAdr, int tno, int index, int dataForm, int min, int sec, int frame)
{
    // Byte 4 (SCMS) is always zero.
    return Bytes{static_cast<std::uint8_t>(ctlAdr), static_cast<std::uint8_t>(tno), static_cast<std::uint8_t>(index),
                 static_cast<std::uint8_t>(dataForm), 0, static_cast<std::uint8_t>(min),
                 static_cast<std::uint8_t>(sec), static_cast<std::uint8_t>(frame)};
}

Bytes simpleCueSheet(const std::vector<int>& trackFrames, bool cdText, bool pregaps)
{
    // The lead-in entry's data form is 41h with CD-TEXT and 01h without.
    Bytes sheet = cueEntry(0x01, 0, 0, cdText ? 0x41 : 0x01, 0, 0, 0);
    auto append = [&sheet](const Bytes& e) { sheet.insert(sheet.end(), e.begin(), e.end()); };
    append(cueEntry(0x01, 1, 0, 0, 0, 0, 0));
    // `position` counts absolute frames; track 1's index 1 falls at 150 (00:02:00) after its index
    // 0 at 0. With lengths {300} and no pre-gaps, the lead-out lands at 450, which is 00:06:00.
    int position = 150;
    for (std::size_t i = 0; i < trackFrames.size(); ++i) {
        int n = static_cast<int>(i) + 1;
        if (n > 1 && pregaps) {
            append(cueEntry(0x01, n, 0, 0, position / 4500, position / 75 % 60, position % 75));
            position += 150;
        }
        append(cueEntry(0x01, n, 1, 0, position / 4500, position / 75 % 60, position % 75));
        position += trackFrames[i];
    }
    append(cueEntry(0x01, 0xAA, 1, 0x01, position / 4500, position / 75 % 60, position % 75));
    return sheet;
}

namespace {

using Pack = std::array<std::uint8_t, 18>;

void sealPack(Pack& p)
{
    // The CRC covers the first 16 bytes, inverted, and is stored high byte first.
    std::uint16_t crc = static_cast<std::uint16_t>(~crc16(p.data(), 16));
    p[16] = static_cast<std::uint8_t>(crc >> 8);
    p[17] = static_cast<std::uint8_t>(crc);
}

void textPacks(std::vector<Pack>& packs, std::uint8_t type, const std::vector<std::string>& texts, int& sequence)
{
    // texts[0] is the disc's, texts[k] track k's.
    std::vector<std::pair<int, int>> owner; // (track, position in its string) for every byte
    // Each string is followed by a NUL, and `owner` records which string and which character each
    // stream byte came from.
    std::string stream;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        for (std::size_t k = 0; k <= texts[t].size(); ++k) {
            stream.push_back(k < texts[t].size() ? texts[t][k] : '\0');
            owner.emplace_back(static_cast<int>(t), static_cast<int>(k));
        }
    }
    for (std::size_t at = 0; at < stream.size(); at += 12) {
        Pack p{};
        p[0] = type;
        p[1] = static_cast<std::uint8_t>(owner[at].first);
        p[2] = static_cast<std::uint8_t>(sequence++);
        // Byte 1 is the owner of the pack's first byte and byte 3 its character position, capped
        // at 15. A pack starting at character 12 of the disc title gets 0 and 12.
        p[3] = static_cast<std::uint8_t>(std::min(owner[at].second, 15));
        for (std::size_t k = 0; k < 12 && at + k < stream.size(); ++k)
            p[4 + k] = static_cast<std::uint8_t>(stream[at + k]);
        sealPack(p);
        packs.push_back(p);
    }
}

} // namespace

std::vector<Pack> cdTextPacks(const std::string& albumTitle, const std::string& albumPerformer,
                              const std::vector<std::string>& trackTitles,
                              const std::vector<std::string>& trackPerformers)
{
    std::vector<Pack> packs;
    int sequence = 0;
    std::vector<std::string> titles{albumTitle};
    titles.insert(titles.end(), trackTitles.begin(), trackTitles.end());
    std::vector<std::string> performers{albumPerformer};
    performers.insert(performers.end(), trackPerformers.begin(), trackPerformers.end());
    textPacks(packs, 0x80, titles, sequence);
    // Title packs come before performer packs, so the two counts fall out from the vector's size
    // before and after.
    std::size_t titleCount = packs.size();
    textPacks(packs, 0x81, performers, sequence);
    std::size_t performerCount = packs.size() - titleCount;

    std::array<std::uint8_t, 36> size{};
    size[0] = 0x00;
    size[1] = 1;
    size[2] = static_cast<std::uint8_t>(trackTitles.size());
    size[4] = static_cast<std::uint8_t>(titleCount);
    size[5] = static_cast<std::uint8_t>(performerCount);
    size[19] = 3;
    // `sequence` here is the next number to be used, and the three SIZE_INFO packs take it and the
    // two after it, so sequence + 2 is the last one.
    size[20] = static_cast<std::uint8_t>(sequence + 2);
    size[28] = 0x09;
    for (int i = 0; i < 3; ++i) {
        Pack p{};
        p[0] = 0x8F;
        p[1] = static_cast<std::uint8_t>(i);
        p[2] = static_cast<std::uint8_t>(sequence++);
        for (int k = 0; k < 12; ++k)
            p[4 + k] = size[i * 12 + k];
        sealPack(p);
        packs.push_back(p);
    }
    return packs;
}

std::vector<Bytes> rwBlocks(const std::vector<Pack>& packs)
{
    std::size_t n = packs.size();
    // The count is chosen so count × 4 is a multiple of n and the modulo walk ends on whole
    // cycles. Six packs give 3 blocks, or two passes; five give 5 blocks, or four passes. An empty
    // list gives no blocks.
    std::size_t count = n % 4 == 0 ? n / 4 : (n % 2 == 0 ? n / 2 : n);
    std::vector<Bytes> blocks;
    for (std::size_t b = 0; b < count; ++b) {
        Bytes raw;
        for (std::size_t k = 0; k < 4; ++k) {
            const Pack& p = packs[(b * 4 + k) % n];
            raw.insert(raw.end(), p.begin(), p.end());
        }
        Bytes block(96, 0);
        // Each 3 bytes become four 6-bit symbols in the R-W bits, so the 72 bytes of four packs
        // fill 96 bytes.
        for (std::size_t g = 0; g < 24; ++g) {
            std::uint8_t b0 = raw[g * 3], b1 = raw[g * 3 + 1], b2 = raw[g * 3 + 2];
            block[g * 4] = b0 >> 2;
            block[g * 4 + 1] = static_cast<std::uint8_t>((b0 & 3) << 4 | b1 >> 4);
            block[g * 4 + 2] = static_cast<std::uint8_t>((b1 & 15) << 2 | b2 >> 6);
            block[g * 4 + 3] = b2 & 63;
        }
        blocks.push_back(block);
    }
    return blocks;
}

Bytes audioFor(int lba, int blocks)
{
    Bytes data(static_cast<std::size_t>(blocks) * 2352);
    for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < 2352; ++k)
            data[static_cast<std::size_t>(b) * 2352 + k] = static_cast<std::uint8_t>((lba + b) * 7 + k);
    return data;
}

std::array<std::uint8_t, 12> qFor(const RawDisc& disc, int lba)
{
    std::array<std::uint8_t, 12> q{};
    q[0] = 0x01;
    int tracks = static_cast<int>(disc.trackStarts.size());
    // In the lead-in, each pointer repeats for 3 frames, cycling through the track pointers, then
    // A0, A1 and A2. With 2 tracks, k = 6..8 is A0 and k = 15 wraps to track 1. Bytes 3-5 hold
    // time since the lead-in start.
    if (lba < -150) {
        int k = lba - disc.leadInStart;
        int points = tracks + 3;
        int which = (k / 3) % points;
        putMsfBcd(q, 3, k);
        if (which < tracks) {
            q[2] = bcd(which + 1);
            putMsfBcd(q, 7, disc.trackStarts[which] + 150);
        } else if (which == tracks) {
            q[2] = 0xA0;
            q[7] = bcd(1);
        } else if (which == tracks + 1) {
            q[2] = 0xA1;
            q[7] = bcd(tracks);
        } else {
            q[2] = 0xA2;
            putMsfBcd(q, 7, disc.leadOut + 150);
        }
    } else if (lba >= disc.leadOut) {
        q[1] = 0xAA;
        q[2] = 0x01;
        putMsfBcd(q, 3, lba - disc.leadOut);
        putMsfBcd(q, 7, lba + 150);
    } else {
        // Picks the last track whose pre-gap start is at or before `lba`; track 1's pre-gap is
        // taken to start at -150.
        int track = 0;
        for (int t = 0; t < tracks; ++t) {
            int pregapStart = t == 0 ? -150 : disc.trackStarts[t] - (disc.pregaps ? 150 : 0);
            if (lba >= pregapStart)
                track = t;
        }
        int start = disc.trackStarts[track];
        q[1] = bcd(track + 1);
        // In the pre-gap, the index is 0 and relative time counts down to the start. With starts
        // {0, 1000} and pre-gaps, LBA 900 is track 2, index 0, 100 frames (00:01:25), at absolute
        // 00:14:00.
        q[2] = lba < start ? 0x00 : 0x01;
        putMsfBcd(q, 3, lba < start ? start - lba : lba - start);
        putMsfBcd(q, 7, lba + 150);
    }
    // The CRC is stored as computed; `rawBlockWithQ` inverts it only for the 96-byte form.
    std::uint16_t crc = crc16(q.data(), 10);
    q[10] = static_cast<std::uint8_t>(crc >> 8);
    q[11] = static_cast<std::uint8_t>(crc);
    return q;
}

Bytes rawBlockWithQ(int lba, const std::array<std::uint8_t, 12>& q, bool pw96)
{
    Bytes block = audioFor(lba, 1);
    // The 16-byte form appends the 12 Q bytes and four zero bytes, giving 2368 bytes in all.
    if (!pw96) {
        block.insert(block.end(), q.begin(), q.end());
        block.insert(block.end(), {0, 0, 0, 0});
        return block;
    }
    auto qDisc = q;
    qDisc[10] = static_cast<std::uint8_t>(~qDisc[10]);
    qDisc[11] = static_cast<std::uint8_t>(~qDisc[11]);
    // Each Q bit, MSB first, becomes bit 6 (40h) of one of 96 sub-channel bytes; every other
    // channel stays zero.
    Bytes sub(96, 0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 8; ++j)
            if (qDisc[i] & (0x80 >> j))
                sub[i * 8 + j] |= 0x40;
    block.insert(block.end(), sub.begin(), sub.end());
    return block;
}

Bytes rawBlock(const RawDisc& disc, int lba, bool pw96)
{
    return rawBlockWithQ(lba, qFor(disc, lba), pw96);
}

} // namespace mmctest
