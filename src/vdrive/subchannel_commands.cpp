// READ SUB-CHANNEL (42h): the current position, the disc's catalog number
// and a track's ISRC, from the disc in the drive.
#include "base/byte_order.h"
#include "vdrive/drive_core.h"
#include "vdrive/subchannel_read.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kCurrentPosition = 0x01;
constexpr std::uint8_t kCatalogNumber = 0x02;
constexpr std::uint8_t kTrackIsrc = 0x03;
constexpr std::uint8_t kNoAudioStatus = 0x15; // no current audio status to return
constexpr std::uint8_t kValid = 0x80;         // MCVal / TCVal
constexpr std::uint8_t kAdrPosition = 0x10;

// The LBA form is four big-endian bytes. The MSF form leaves the first byte zero and fills minute,
// second and frame from msfFromLba.
void putAddress(std::vector<std::uint8_t>& out, std::size_t at, int lba, bool msf)
{
    if (!msf) {
        base::putBe32(out, at, static_cast<std::uint32_t>(lba));
        return;
    }
    Msf m = msfFromLba(lba);
    out[at + 1] = static_cast<std::uint8_t>(m.minute);
    out[at + 2] = static_cast<std::uint8_t>(m.second);
    out[at + 3] = static_cast<std::uint8_t>(m.frame);
}

// A relative address: a block count from index 1 (negative in a pre-gap), or its MSF.
void putRelative(std::vector<std::uint8_t>& out, std::size_t at, const QPosition& p, bool msf)
{
    // In index 0 the block count is negated for the LBA form, while the MSF form shows the
    // distance itself. For example, 2 blocks before index 1 gives -2, or 00:00:02.
    int blocks = p.index == 0 ? -p.relative : p.relative;
    if (!msf) {
        base::putBe32(out, at, static_cast<std::uint32_t>(blocks));
        return;
    }
    Msf m = Msf::fromFrames(p.relative);
    out[at + 1] = static_cast<std::uint8_t>(m.minute);
    out[at + 2] = static_cast<std::uint8_t>(m.second);
    out[at + 3] = static_cast<std::uint8_t>(m.frame);
}

void putText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text)
{
    // Bytes past the text keep the zeros from the resize.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[at + i] = static_cast<std::uint8_t>(text[i]);
}

} // namespace

base::ScsiResult DriveCore::readSubChannel(Cdb cdb, Buffer buffer)
{
    bool msf = (cdb[1] & 0x02) != 0;
    bool subQ = (cdb[2] & 0x40) != 0;
    std::uint8_t format = cdb[3];
    int trackNumber = cdb[6];
    std::size_t allocation = base::getBe16(cdb, 7);
    // Checks run in this order: no medium, unknown format, then an unreadable medium. An empty
    // drive therefore reports its absence before any CDB fault.
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (subQ && format != kCurrentPosition && format != kCatalogNumber && format != kTrackIsrc)
        return refuse(sense::kInvalidFieldInCdb);
    if (!isReadable())
        return refuse(sense::kIncompatibleMedium);
    // isReadable has already passed, so medium_.image is taken to hold the disc that is read from
    // here on.
    const DiscImage& image = *medium_.image;
    const DiscLayout& layout = image.layout;

    std::vector<std::uint8_t> out(4, 0);
    out[1] = kNoAudioStatus;
    if (subQ) {
        // Current position replies are 16 bytes, catalog and ISRC replies 24. Without SubQ only
        // the 4-byte header goes back.
        out.resize(format == kCurrentPosition ? 16 : 24, 0);
        out[4] = format;
        if (format == kCurrentPosition) {
            // The position is the last LBA read. Before any read it is the first readable LBA when
            // that is negative, otherwise 0.
            int lba = lastReadLba_.value_or(image.firstReadableLba < 0 ? image.firstReadableLba : 0);
            QPosition p = positionOf(layout, lba);
            out[5] = static_cast<std::uint8_t>(kAdrPosition | p.control);
            out[6] = static_cast<std::uint8_t>(p.track);
            out[7] = static_cast<std::uint8_t>(p.index);
            putAddress(out, 8, lba, msf);
            putRelative(out, 12, p, msf);
        } else if (format == kCatalogNumber) {
            // An empty catalog leaves the valid flag clear and the number bytes zero.
            if (!layout.catalog.empty()) {
                out[8] = kValid;
                putText(out, 9, layout.catalog);
            }
        } else {
            // If a track number appears more than once the last one wins; no match is refused with
            // 5/24/00.
            const DiscTrack* track = nullptr;
            for (const auto& t : layout.tracks)
                if (t.number == trackNumber)
                    track = &t;
            if (!track)
                return refuse(sense::kInvalidFieldInCdb);
            out[5] = static_cast<std::uint8_t>(kAdrPosition | track->control);
            out[6] = static_cast<std::uint8_t>(track->number);
            if (!track->isrc.empty()) {
                out[8] = kValid;
                putText(out, 9, track->isrc);
            }
        }
    }
    // The length counts the bytes after the header: 12 for the current position, 20 for catalog or
    // ISRC, and 0 without SubQ.
    base::putBe16(out, 2, static_cast<std::uint16_t>(out.size() - 4));
    return replyData(out, allocation, buffer);
}

} // namespace vdrive
