/*
 * Parses the two READ TOC answers into a DiscToc and reads them from the drive. view bounds each
 * answer by its header length and buffer size and checks the track range; parseToc then walks both
 * answers' descriptors in step, checking each one's track number, rising block addresses and MSF
 * ranges, and splits off the lead-out.
 */
#include "import/disc_toc.h"

#include <algorithm>
#include <array>

#include "base/byte_order.h"

namespace cdimport {

namespace {

constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kDescriptorLength = 8;
constexpr int kMaxTrackNumber = 99;

struct ResponseView {
    int first = 0;
    int last = 0;
    std::span<const std::uint8_t> descriptors; // whole descriptors only
};

// The header and the descriptors that the data length and the buffer both hold.
std::optional<ResponseView> view(std::span<const std::uint8_t> response)
{
    if (response.size() < kHeaderLength)
        return std::nullopt;
    // The header's length counts the bytes after its own two, hence + 2; a length beyond the
    // buffer is cut to the buffer. Example: length 0x1A gives 28 bytes, so (28 − 4) / 8 = 3
    // descriptors.
    std::size_t length = std::min<std::size_t>(response.size(), std::size_t{base::getBe16(response, 0)} + 2);
    if (length < kHeaderLength)
        return std::nullopt;
    std::size_t count = (length - kHeaderLength) / kDescriptorLength;
    // Bytes 2 and 3 are the first and last track numbers; only whole descriptors are kept.
    ResponseView v{response[2], response[3], response.subspan(kHeaderLength, count * kDescriptorLength)};
    if (v.first < 1 || v.last < v.first || v.last > kMaxTrackNumber)
        return std::nullopt;
    // One descriptor per track and the lead-out.
    if (count < static_cast<std::size_t>(v.last - v.first + 2))
        return std::nullopt;
    return v;
}

std::uint8_t expectedNumber(const ResponseView& v, std::size_t i)
{
    // Slot last − first + 1 belongs to the lead-out: with tracks 1-3, slots 0-2 must be tracks 1-3
    // and slot 3 kLeadOutTrackNumber.
    return i == static_cast<std::size_t>(v.last - v.first + 1) ? kLeadOutTrackNumber
                                                               : static_cast<std::uint8_t>(v.first + i);
}

bool validMsf(std::uint8_t m, std::uint8_t s, std::uint8_t f)
{
    return m < 100 && s < 60 && f < 75;
}

} // namespace

std::optional<DiscToc> parseToc(std::span<const std::uint8_t> lbaResponse, std::span<const std::uint8_t> msfResponse)
{
    auto lba = view(lbaResponse);
    auto msf = view(msfResponse);
    if (!lba || !msf || lba->first != msf->first || lba->last != msf->last)
        return std::nullopt;

    DiscToc toc;
    toc.firstTrack = lba->first;
    toc.lastTrack = lba->last;
    const std::size_t count = static_cast<std::size_t>(lba->last - lba->first + 2);
    std::uint32_t previousLba = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto l = lba->descriptors.subspan(i * kDescriptorLength, kDescriptorLength);
        auto m = msf->descriptors.subspan(i * kDescriptorLength, kDescriptorLength);
        const std::uint8_t number = expectedNumber(*lba, i);
        // Both answers must name the same track in each slot.
        if (l[2] != number || m[2] != number)
            return std::nullopt;
        TocDescriptor d;
        d.adrControl = l[1];
        d.number = number;
        // Bytes 4-7 of a block-address descriptor hold the address; bytes 5-7 of an MSF descriptor
        // hold minutes, seconds and frames.
        d.lba = base::getBe32(l, 4);
        d.minutes = m[5];
        d.seconds = m[6];
        d.frames = m[7];
        // previousLba is not compared for the first slot, so a first track at block 0 passes; each
        // later address must rise strictly.
        if (d.lba >= kMaxDiscFrames || (i > 0 && d.lba <= previousLba) || !validMsf(d.minutes, d.seconds, d.frames))
            return std::nullopt;
        previousLba = d.lba;
        if (number == kLeadOutTrackNumber)
            toc.leadOut = d;
        else
            toc.tracks.push_back(d);
    }
    return toc;
}

std::optional<DiscToc> readDiscToc(device::ScsiTransport& transport)
{
    std::array<std::uint8_t, device::kTocBufferLength> lba{};
    std::array<std::uint8_t, device::kTocBufferLength> msf{};
    // The first call fills the block-address buffer and the second the MSF one, in parseToc's
    // argument order; the second read is not sent when the first fails.
    if (!transport.ReadToc(0, lba) || !transport.ReadToc(1, msf))
        return std::nullopt;
    return parseToc(lba, msf);
}

} // namespace cdimport
