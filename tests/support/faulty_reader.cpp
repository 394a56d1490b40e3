/*
 * Wraps another SCSI target to inject read failures for tests. execute sends READ CD to readCd,
 * sends READ TOC format 5 to cdText when packs are set, and passes everything else to the wrapped
 * drive. readCd logs each read and calls onRead. If the range holds a refused block, it fails with
 * the fixed sense from unrecoveredReadError. Otherwise it lets the drive fill the buffer and flips
 * one byte in each corrupted block the read covers. corruptions_ is shared across all blocks, so
 * each corruption differs from the one before.
 */
#include "support/faulty_reader.h"

#include <algorithm>

namespace testsupport {

namespace {

constexpr std::uint8_t kReadToc = 0x43;
constexpr std::uint8_t kReadCd = 0xBE;
constexpr std::size_t kBlockBytes = 2352;

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Big-endian 32-bit field starting at byte at.
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

base::ScsiResult unrecoveredReadError()
{
    base::ScsiResult r;
    r.status = base::kStatusCheckCondition;
    r.sense[0] = 0x70;
    r.sense[2] = 0x03;
    // Byte 7 is the additional length, so the sense is 8 + 10 = 18 bytes; bytes 2, 12 and 13 carry
    // the 3/11/05 code.
    r.sense[7] = 10;
    r.sense[12] = 0x11;
    r.sense[13] = 0x05;
    r.senseLength = 18;
    return r;
}

} // namespace

base::ScsiResult FaultyReader::execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                                       std::span<std::uint8_t> buffer)
{
    // READ CD needs a 12-byte CDB; a shorter one falls through to the drive.
    if (cdb.size() >= 12 && cdb[0] == kReadCd)
        return readCd(cdb, direction, buffer);
    // The format is the low four bits of byte 2. Without packs, the drive answers as usual.
    if (cdb.size() >= 10 && cdb[0] == kReadToc && (cdb[2] & 0x0F) == 5 && !cdTextPacks_.empty())
        return cdText(buffer);
    return drive_.execute(cdb, direction, buffer);
}

base::ScsiResult FaultyReader::readCd(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                                      std::span<std::uint8_t> buffer)
{
    // The start LBA comes from bytes 2-5 and a 24-bit block count from bytes 6-8.
    const Read read{be32(cdb, 2), std::uint32_t{cdb[6]} << 16 | std::uint32_t{cdb[7]} << 8 | cdb[8]};
    // Logged before the refusal check, so refused reads also appear in reads and reach onRead.
    reads.push_back(read);
    if (onRead)
        onRead(read);
    // A refused block anywhere in the range fails the whole read before the drive is asked, and
    // the buffer is left untouched.
    for (std::uint32_t lba : refused_)
        if (lba >= read.lba && lba < read.lba + read.blocks)
            return unrecoveredReadError();
    base::ScsiResult result = drive_.execute(cdb, direction, buffer);
    for (auto& [lba, left] : corrupted_) {
        // Zero means the allowed corruptions are used up; kAlways is negative and never counts
        // down.
        if (lba < read.lba || lba >= read.lba + read.blocks || left == 0)
            continue;
        // Byte 100 of the block's 2352-byte slot in the buffer; nothing is changed when the buffer
        // is shorter than that.
        const std::size_t at = (lba - read.lba) * kBlockBytes + 100;
        // The mask runs from 1 to 255 and is never 0, so the byte always changes, and it differs
        // between corruptions: the first gives 2, the second 3.
        if (at < buffer.size())
            buffer[at] ^= static_cast<std::uint8_t>(++corruptions_ % 255 + 1);
        if (left > 0)
            --left;
    }
    return result;
}

base::ScsiResult FaultyReader::cdText(std::span<std::uint8_t> buffer) const
{
    std::vector<std::uint8_t> response{0, 0, 0, 0};
    response.insert(response.end(), cdTextPacks_.begin(), cdTextPacks_.end());
    // The length field counts everything after itself: two 18-byte packs give a 40-byte response
    // and a length of 38.
    const std::size_t length = response.size() - 2;
    response[0] = static_cast<std::uint8_t>(length >> 8);
    response[1] = static_cast<std::uint8_t>(length);
    base::ScsiResult result;
    // Cut to the caller's buffer, as an allocation length cuts a real response.
    result.transferred = std::min(buffer.size(), response.size());
    std::copy_n(response.begin(), result.transferred, buffer.begin());
    return result;
}

} // namespace testsupport
