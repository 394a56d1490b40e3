// READ DISC INFORMATION, READ TRACK INFORMATION and READ TOC.
#include <algorithm>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kLeadOutTrack = 0xAA;

base::ScsiResult copyOut(std::span<const std::uint8_t> data, std::size_t allocation, std::span<std::uint8_t> buffer)
{
    std::size_t n = std::min({data.size(), allocation, buffer.size()});
    std::copy_n(data.begin(), n, buffer.begin());
    return goodResult(n);
}

void putMsf(std::span<std::uint8_t> out, std::size_t at, Msf msf)
{
    out[at] = static_cast<std::uint8_t>(msf.minute);
    out[at + 1] = static_cast<std::uint8_t>(msf.second);
    out[at + 2] = static_cast<std::uint8_t>(msf.frame);
}

void putAddress(std::span<std::uint8_t> out, std::size_t at, int lba, bool msf)
{
    if (msf) {
        out[at] = 0;
        putMsf(out, at + 1, msfFromLba(lba));
    } else {
        base::putBe32(out, at, static_cast<std::uint32_t>(lba));
    }
}

} // namespace

base::ScsiResult DriveCore::readDiscInformation(Cdb cdb, Buffer buffer)
{
    if ((cdb[1] & 0x07) != 0)
        return refuse(sense::kInvalidFieldInCdb);
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    std::array<std::uint8_t, 34> data{};
    base::putBe16(data, 0, 32);
    int lastTrack = 1;
    std::uint8_t status = 0x00; // empty disc, empty last session
    if (isReadable()) {
        status = 0x0E; // complete disc, complete last session
        lastTrack = medium_.image->layout.tracks.back().number;
    } else if (isSpoiled()) {
        status = 0x05; // incomplete disc, incomplete last session
    }
    if (isErasable())
        status |= 0x10;
    data[2] = status;
    data[3] = 1;                                  // first track on the disc
    data[4] = 1;                                  // sessions
    data[5] = isReadable() ? 1 : static_cast<std::uint8_t>(lastTrack); // first track in the last session
    data[6] = static_cast<std::uint8_t>(lastTrack);
    data[7] = 0x20;                               // unrestricted use
    data[8] = 0x00;                               // CD-DA or CD-ROM
    if (isReadable()) {
        std::fill(data.begin() + 16, data.begin() + 24, 0xFF);
    } else {
        putMsf(data, 17, config_.medium.leadInStart);
        putMsf(data, 21, config_.medium.lastPossibleLeadOutStart());
    }
    return copyOut(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::readTrackInformation(Cdb cdb, Buffer buffer)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    int addressType = cdb[1] & 0x03;
    std::uint32_t address = base::getBe32(cdb, 2);
    std::array<std::uint8_t, 36> data{};
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    data[3] = 1; // session
    if (!isReadable()) {
        bool track = addressType == 1 && (address == 1 || address == 0xFF);
        bool lba = addressType == 0 && address < static_cast<std::uint32_t>(capacityBlocks());
        if (!track && !lba)
            return refuse(sense::kInvalidFieldInCdb);
        data[2] = 1;
        data[5] = 0x04;
        if (isBlank()) {
            data[6] = 0x4F; // blank, data mode unknown
            data[7] = 0x01; // next writable address valid
            base::putBe32(data, 16, static_cast<std::uint32_t>(capacityBlocks()));
            base::putBe32(data, 24, static_cast<std::uint32_t>(capacityBlocks()));
        } else {
            data[6] = 0x0F;
        }
        return copyOut(data, base::getBe16(cdb, 7), buffer);
    }
    const DiscLayout& layout = medium_.image->layout;
    const DiscTrack* found = nullptr;
    for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
        const DiscTrack& t = layout.tracks[i];
        int end = i + 1 < layout.tracks.size() ? layout.tracks[i + 1].start : layout.leadOut;
        if ((addressType == 1 && address == static_cast<std::uint32_t>(t.number))
            || (addressType == 0 && static_cast<int>(address) >= t.start && static_cast<int>(address) < end)) {
            found = &t;
            data[2] = static_cast<std::uint8_t>(t.number);
            data[5] = static_cast<std::uint8_t>(t.control & 0x0F);
            data[6] = 0x0F;
            base::putBe32(data, 8, static_cast<std::uint32_t>(t.start));
            base::putBe32(data, 24, static_cast<std::uint32_t>(end - t.start));
            base::putBe32(data, 28, static_cast<std::uint32_t>(end - 1));
        }
    }
    if (!found)
        return refuse(sense::kInvalidFieldInCdb);
    return copyOut(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::readToc(Cdb cdb, Buffer buffer)
{
    bool msf = (cdb[1] & 0x02) != 0;
    int format = cdb[2] & 0x0F;
    if (format == 0)
        format = cdb[9] >> 6;
    if (format > 1)
        return refuse(sense::kInvalidFieldInCdb);
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!isReadable())
        return refuse(sense::kInvalidFieldInCdb);
    const DiscLayout& layout = medium_.image->layout;
    int first = layout.tracks.front().number;
    int last = layout.tracks.back().number;
    std::vector<std::uint8_t> data(4, 0);
    data[2] = static_cast<std::uint8_t>(format == 0 ? first : 1);
    data[3] = static_cast<std::uint8_t>(format == 0 ? last : 1);
    auto descriptor = [&](int number, std::uint8_t control, int lba) {
        std::size_t at = data.size();
        data.resize(at + 8, 0);
        data[at + 1] = static_cast<std::uint8_t>(0x10 | (control & 0x0F));
        data[at + 2] = static_cast<std::uint8_t>(number);
        putAddress(data, at + 4, lba, msf);
    };
    if (format == 1) {
        descriptor(first, layout.tracks.front().control, layout.tracks.front().start);
    } else {
        int start = cdb[6];
        if (start > last && start != kLeadOutTrack)
            return refuse(sense::kInvalidFieldInCdb);
        for (const DiscTrack& t : layout.tracks)
            if (start != kLeadOutTrack && t.number >= start)
                descriptor(t.number, t.control, t.start);
        descriptor(kLeadOutTrack, layout.tracks.back().control, layout.leadOut);
    }
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    return copyOut(data, base::getBe16(cdb, 7), buffer);
}

} // namespace vdrive
