/*
 * Reads a disc's catalog number, per-track ISRCs and pre-gap starts from the drive with raw SCSI
 * commands sent through the transport. READ SUB-CHANNEL answers give the texts, which count only
 * when the flag in byte 8 is set and every character is printable. Pre-gaps come from READ CD runs
 * that return the formatted Q sub-channel, scanned backwards from a track's start while the Q
 * positions say index 0 of that track. A refused read leaves its value unknown or, for a pre-gap,
 * as far as it was found.
 */
#include "import/disc_extras.h"

#include <algorithm>
#include <vector>

namespace cdimport {

namespace {

constexpr std::uint8_t kReadSubChannel = 0x42;
constexpr std::uint8_t kReadCd = 0xBE;
constexpr std::size_t kSubChannelAnswer = 24;
constexpr std::size_t kQBlockBytes = 2352 + 16; // user data, then the formatted Q
// The longest pre-gap looked for, and the blocks read at a time.
constexpr std::uint32_t kMaxPregapBlocks = 10 * 75;
// At most 25 blocks, so the count fits the single transfer-length byte that readQ fills.
constexpr std::uint32_t kQRun = 25;

// Two BCD digits as a number: 0x12 gives 12.
int fromBcd(std::uint8_t b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

// "N1…N13" or an ISRC: printable characters only.
std::string printable(const std::uint8_t* text, std::size_t length)
{
    std::string out;
    // Stops at the first NUL or at length; one non-printable byte makes the whole text empty,
    // which the caller treats as no text.
    for (std::size_t i = 0; i < length && text[i] != 0; ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E)
            return {};
        out += static_cast<char>(text[i]);
    }
    return out;
}

std::optional<std::string> subChannelText(device::ScsiTransport& transport, std::uint8_t format, int track,
                                          std::size_t length)
{
    std::vector<std::uint8_t> answer(kSubChannelAnswer, 0);
    // Byte 2's 0x40 asks for Q sub-channel data, byte 3 picks the data format and byte 6 the
    // track; the allocation length is the 24-byte buffer.
    const device::Cdb cdb{kReadSubChannel, 0, 0x40, format, 0, 0, static_cast<std::uint8_t>(track), 0,
                          static_cast<std::uint8_t>(answer.size()), 0};
    // A set top bit of byte 8 marks the catalog number or ISRC as valid; the text itself starts at
    // byte 9.
    if (transport.SendCommand(cdb, {}, answer) != device::kSendGood || (answer[8] & 0x80) == 0)
        return std::nullopt;
    std::string text = printable(&answer[9], length);
    if (text.empty())
        return std::nullopt;
    return text;
}

struct QPosition {
    int track = 0;
    int index = 0;
};

// The Q of blocks [lba, lba + count) (mode-1 positions only; others as track 0).
std::optional<std::vector<QPosition>> readQ(device::ScsiTransport& transport, std::uint32_t lba, std::uint32_t count)
{
    std::vector<std::uint8_t> data(count * kQBlockBytes, 0);
    // Byte 1 asks for CD-DA sectors, bytes 2-5 hold the block address big-endian, byte 8 the block
    // count, byte 9 asks for the 2,352 bytes of user data and byte 10 for the 16 formatted Q bytes
    // after them.
    const device::Cdb cdb{kReadCd, 0x04, static_cast<std::uint8_t>(lba >> 24), static_cast<std::uint8_t>(lba >> 16),
                          static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba), 0, 0,
                          static_cast<std::uint8_t>(count), 0x10, 0x02, 0};
    if (transport.SendCommand(cdb, {}, data) != device::kSendGood)
        return std::nullopt;
    std::vector<QPosition> out;
    for (std::uint32_t b = 0; b < count; ++b) {
        // Each block's Q follows its 2,352 data bytes; the low nibble of its first byte is the
        // ADR, and ADR 1 carries BCD track and index numbers in the next two bytes.
        const std::uint8_t* q = &data[b * kQBlockBytes + 2352];
        if ((q[0] & 0x0F) == 1)
            out.push_back({fromBcd(q[1]), fromBcd(q[2])});
        else
            out.push_back({});
    }
    return out;
}

// The first block of track `number`'s index 0 before `start`, looking back
// run by run; nullopt when the block before the track is not its pre-gap.
std::optional<std::uint32_t> pregapStart(device::ScsiTransport& transport, int number, std::uint32_t start,
                                         std::uint32_t floor)
{
    std::optional<std::uint32_t> first;
    std::uint32_t end = start;
    // Stops at floor, the block after the previous track's start, or once 750 blocks before start
    // have been looked at.
    while (end > floor && start - end < kMaxPregapBlocks) {
        const std::uint32_t count = std::min(kQRun, end - floor);
        const auto q = readQ(transport, end - count, count);
        // A failed read keeps whatever later runs already found.
        if (!q)
            return first;
        // Walks each run from its last block backwards, so first ends on the earliest index-0
        // block seen. Example: track 2 at block 1000 with index 0 over blocks 850-999 and block
        // 849 in track 1 gives 850.
        for (std::uint32_t k = count; k-- > 0;) {
            const QPosition& p = (*q)[k];
            if (p.track == 0)
                continue; // another mode's frame: says nothing
            if (p.track != number || p.index != 0)
                return first;
            first = end - count + k;
        }
        end -= count;
    }
    return first;
}

} // namespace

DiscExtras readDiscExtras(device::ScsiTransport& transport, const DiscToc& toc)
{
    DiscExtras extras;
    // Format 02h with track 0: the disc's catalog number, up to 13 characters.
    if (auto catalog = subChannelText(transport, 0x02, 0, 13))
        extras.catalog = *catalog;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        const TocDescriptor& t = toc.tracks[i];
        if (t.isData())
            continue;
        if (auto isrc = subChannelText(transport, 0x03, t.number, 12))
            extras.isrc[t.number] = *isrc;
        // The first track is not searched, since no earlier track gives it a floor.
        if (i > 0)
            if (auto start = pregapStart(transport, t.number, t.lba, toc.tracks[i - 1].lba + 1))
                extras.pregapStart[t.number] = *start;
    }
    return extras;
}

} // namespace cdimport
