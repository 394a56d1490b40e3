// READ CAPACITY, READ DISC INFORMATION, READ TRACK INFORMATION and READ TOC
// (formats 0, 1, 2, 4 and 5).
#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kLeadOutTrack = 0xAA;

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
    return replyData(data, base::getBe16(cdb, 7), buffer);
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
        return replyData(data, base::getBe16(cdb, 7), buffer);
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
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

base::ScsiResult DriveCore::readCapacity(Cdb cdb, Buffer buffer)
{
    if (!(cdb[8] & 0x01) && base::getBe32(cdb, 2) != 0)
        return refuse(sense::kInvalidFieldInCdb);
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    std::array<std::uint8_t, 8> data{};
    // The last block of the disc; a disc without a complete session has none to tell.
    int last = isReadable() ? medium_.image->layout.leadOut - 1 : 0;
    base::putBe32(data, 0, static_cast<std::uint32_t>(last));
    base::putBe32(data, 4, static_cast<std::uint32_t>(blockLength_));
    return replyData(data, data.size(), buffer);
}

base::ScsiResult DriveCore::readToc(Cdb cdb, Buffer buffer)
{
    bool msf = (cdb[1] & 0x02) != 0;
    int format = cdb[2] & 0x0F;
    if (format == 0)
        format = cdb[9] >> 6;
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    switch (format) {
    case 0:
    case 1:
        break;
    case 2:
        return readFullToc(cdb, buffer);
    case 4:
        return readAtip(cdb, buffer);
    case 5:
        return readCdText(cdb, buffer);
    default:
        return refuse(sense::kInvalidFieldInCdb);
    }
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
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

// The lead-in's table of contents as its Q sub-channel holds it: points A0,
// A1, A2 and one per track, times in binary MSF.
base::ScsiResult DriveCore::readFullToc(Cdb cdb, Buffer buffer)
{
    if (!isReadable())
        return refuse(sense::kInvalidFieldInCdb);
    const DiscLayout& layout = medium_.image->layout;
    std::vector<std::uint8_t> data(4, 0);
    data[2] = 1; // first and last complete session
    data[3] = 1;
    auto point = [&](std::uint8_t control, int number, Msf at) {
        std::size_t i = data.size();
        data.resize(i + 11, 0);
        data[i] = 1;                                                  // session
        data[i + 1] = static_cast<std::uint8_t>(0x10 | (control & 0x0F)); // ADR 1
        data[i + 3] = static_cast<std::uint8_t>(number);
        putMsf(data, i + 8, at);
    };
    std::uint8_t firstControl = layout.tracks.front().control;
    std::uint8_t lastControl = layout.tracks.back().control;
    point(firstControl, 0xA0, Msf{layout.tracks.front().number, 0x00, 0}); // PSEC: disc type CD-DA
    point(lastControl, 0xA1, Msf{layout.tracks.back().number, 0, 0});
    point(lastControl, 0xA2, msfFromLba(layout.leadOut));
    for (const DiscTrack& t : layout.tracks)
        point(t.control, t.number, msfFromLba(t.start));
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

// The pre-groove's ATIP of a recordable disc: its lead-in start and last
// possible lead-out start, and whether it is rewritable.
base::ScsiResult DriveCore::readAtip(Cdb cdb, Buffer buffer)
{
    if (medium_.kind == MediumKind::PressedDisc)
        return refuse(sense::kInvalidFieldInCdb); // a pressed disc has no pre-groove
    std::array<std::uint8_t, 28> data{};
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    data[4] = 0x80 | 0x50;                          // indicative target writing power, reference speed 0
    data[5] = 0x40;                                 // unrestricted use
    data[6] = static_cast<std::uint8_t>(0x80 | (isErasable() ? 0x40 : 0x00));
    putMsf(data, 8, config_.medium.leadInStart);
    putMsf(data, 12, config_.medium.lastPossibleLeadOutStart());
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

// The CD-TEXT packs of the disc: those of a written or loaded image's .cdt,
// else packs made from the titles and performers of its cue; only the
// header when the disc has none.
base::ScsiResult DriveCore::readCdText(Cdb cdb, Buffer buffer)
{
    if (!isReadable())
        return refuse(sense::kInvalidFieldInCdb);
    const DiscImage& image = *medium_.image;
    std::vector<std::uint8_t> data(4, 0);
    if (!image.cdTextFile.empty()) {
        std::ifstream in(image.cdTextFile, std::ios::binary);
        data.insert(data.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        for (const auto& pack : buildCdTextPacks(image.layout))
            data.insert(data.end(), pack.begin(), pack.end());
    }
    base::putBe16(data, 0, static_cast<std::uint32_t>(data.size() - 2));
    return replyData(data, base::getBe16(cdb, 7), buffer);
}

} // namespace vdrive
