#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/scsi_transport.h"

// The table of contents of an audio CD as the two READ TOC responses (format
// 0, block addresses and MSF addresses) give it.
namespace cdimport {

inline constexpr std::uint8_t kLeadOutTrackNumber = 0xAA;
// No CD position lies at or beyond 100 minutes.
inline constexpr std::uint32_t kMaxDiscFrames = 100 * 60 * 75;

// One track (or the lead-out) with its address in both forms.
struct TocDescriptor {
    std::uint8_t adrControl = 0; // ADR in bits 7-4, control in bits 3-0
    std::uint8_t number = 0;     // track number; kLeadOutTrackNumber for the lead-out
    std::uint32_t lba = 0;       // block address, from the LBA response
    std::uint8_t minutes = 0;    // from the MSF response (lead-in offset of 150 frames included)
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;

    bool isData() const { return (adrControl & 0x04) != 0; }
    // The MSF address bytes read as one big-endian number (0, M, S, F).
    std::uint32_t msfValue() const { return std::uint32_t{minutes} << 16 | std::uint32_t{seconds} << 8 | frames; }
    std::uint32_t msfSeconds() const { return minutes * 60u + seconds; }
    std::uint32_t msfFrameOffset() const { return msfSeconds() * 75u + frames; }
};

struct DiscToc {
    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<TocDescriptor> tracks; // first to last track, in order
    TocDescriptor leadOut;

    int trackCount() const { return static_cast<int>(tracks.size()); }
    // The descriptor after track `index` (0-based): the next track or the lead-out.
    const TocDescriptor& next(std::size_t index) const
    {
        return index + 1 < tracks.size() ? tracks[index + 1] : leadOut;
    }
    // The length of track `index` in frames (next block address minus its own).
    std::uint32_t trackFrames(std::size_t index) const { return next(index).lba - tracks[index].lba; }
};

// The two responses as a table of contents. Each response is read only as far
// as its data length and its own size allow; nullopt when either does not
// hold first..last track descriptors and the lead-out in order, with block
// addresses that rise and stay below 100 minutes, valid MSF addresses, or
// when the two do not describe the same tracks.
std::optional<DiscToc> parseToc(std::span<const std::uint8_t> lbaResponse, std::span<const std::uint8_t> msfResponse);

// Reads the table of contents with the transport's ReadToc, block addresses
// first, then MSF addresses; nullopt when a read fails or the responses do
// not parse.
std::optional<DiscToc> readDiscToc(device::ScsiTransport& transport);

} // namespace cdimport
