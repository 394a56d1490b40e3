// READ(10), READ CD, READ CD MSF, the vendor audio reads D4h and D8h, and
// PLAY AUDIO(12), as a real reader answers them: shifted by its read offset,
// through its read cache, with damaged sectors, C2 pointers and sub-channel.
#include <algorithm>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"
#include "vdrive/read_damage.h"
#include "vdrive/subchannel_read.h"

namespace vdrive {

namespace {

constexpr int kSectorTypeAny = 0;
constexpr int kSectorTypeCdda = 1;
constexpr std::uint8_t kUserData = 0x10;
constexpr std::uint8_t kMainChannelFields = 0xF8; // sync, header codes, user data, EDC/ECC
constexpr std::uint8_t kErrorField = 0x06;
constexpr std::uint8_t kC2Pointers = 0x02;        // 01b: 294 bytes
constexpr std::uint8_t kC2AndBlockError = 0x04;   // 10b: 296 bytes
constexpr std::uint8_t kSubRawPw = 0x01;          // 001b: 96 bytes
constexpr std::uint8_t kSubFormattedQ = 0x02;     // 010b: 16 bytes
constexpr std::size_t kSampleBytes = 4;

std::optional<Msf> msfAt(std::span<const std::uint8_t> cdb, std::size_t at)
{
    if (cdb[at + 1] > 59 || cdb[at + 2] > 74)
        return std::nullopt;
    return Msf{cdb[at], cdb[at + 1], cdb[at + 2]};
}

} // namespace

// READ(10) reads audio sectors only once a block descriptor chose 2,352-byte
// blocks; with the default 2,048 an audio sector is the wrong mode.
base::ScsiResult DriveCore::read10(Cdb cdb, Buffer buffer)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    int lba = static_cast<std::int32_t>(base::getBe32(cdb, 2));
    int blocks = base::getBe16(cdb, 7);
    if (blockLength_ != static_cast<int>(kAudioBlockBytes) && blocks > 0)
        return refuse(sense::kIllegalModeForTrack);
    return readAudio(lba, blocks, buffer);
}

base::ScsiResult DriveCore::readCd(Cdb cdb, Buffer buffer)
{
    return readCdBlocks(cdb, static_cast<std::int32_t>(base::getBe32(cdb, 2)), base::getBe24(cdb, 6), buffer);
}

base::ScsiResult DriveCore::readCdMsf(Cdb cdb, Buffer buffer)
{
    auto start = msfAt(cdb, 3);
    auto end = msfAt(cdb, 6);
    if (!start || !end || end->frames() < start->frames())
        return refuse(sense::kInvalidFieldInCdb);
    return readCdBlocks(cdb, lbaFromMsf(*start), end->frames() - start->frames(), buffer);
}

base::ScsiResult DriveCore::readCdBlocks(Cdb cdb, int lba, long long blocks, Buffer buffer)
{
    int sectorType = (cdb[1] >> 2) & 0x07;
    if (sectorType != kSectorTypeAny && sectorType != kSectorTypeCdda)
        return refuse(sense::kIllegalModeForTrack);
    ReadShape shape;
    std::uint8_t errors = cdb[9] & kErrorField;
    if (errors == kC2Pointers)
        shape.c2Bytes = kC2PointerBytes;
    else if (errors == kC2AndBlockError)
        shape.c2Bytes = kC2PointerBytes + 2;
    else if (errors != 0)
        return refuse(sense::kInvalidFieldInCdb);
    std::uint8_t sub = cdb[10] & 0x07;
    if (sub == kSubFormattedQ)
        shape.subBytes = 16;
    else if (sub == kSubRawPw)
        shape.subBytes = 96;
    else if (sub != 0)
        return refuse(sense::kInvalidFieldInCdb); // R-W alone is not offered
    std::uint8_t fields = cdb[9] & kMainChannelFields;
    if (fields != 0 && !(fields & kUserData))
        return refuse(sense::kInvalidFieldInCdb); // an audio sector has no sync, header or EDC without its data
    shape.mainBytes = fields != 0 ? kAudioBlockBytes : 0;
    if (shape.blockBytes() == 0) { // nothing asked for
        if (auto absent = mediumAbsent())
            return refuse(*absent);
        return goodResult();
    }
    return readBlocks(lba, blocks, shape, buffer);
}

base::ScsiResult DriveCore::readAudio(int lba, long long blocks, Buffer buffer)
{
    return readBlocks(lba, blocks, ReadShape{}, buffer);
}

base::ScsiResult DriveCore::readBlocks(int lba, long long blocks, const ReadShape& shape, Buffer buffer)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!isReadable())
        return refuse(sense::kLbaOutOfRange);
    const DiscImage& image = *medium_.image;
    if (lba < image.firstReadableLba || blocks < 0 || static_cast<long long>(lba) + blocks > image.layout.leadOut)
        return refuse(sense::kLbaOutOfRange);
    std::size_t bytes = static_cast<std::size_t>(blocks) * shape.blockBytes();
    if (buffer.size() < bytes)
        return refuse(sense::kInvalidFieldInCdb); // the host cannot take the whole transfer
    if (bytes == 0)
        return goodResult();
    if (auto fault = readFault(lba, blocks))
        return refuse(*fault);
    // The laser reads the whole run at once, shifted by the read offset.
    std::vector<std::uint8_t> disc(static_cast<std::size_t>(blocks) * kAudioBlockBytes);
    long long from = static_cast<long long>(lba) * static_cast<long long>(kAudioBlockBytes)
        - static_cast<long long>(config_.readOffset) * static_cast<long long>(kSampleBytes);
    if (!discReader_.read(image, from, disc))
        return refuse(sense::kUnrecoveredReadError);
    for (long long b = 0; b < blocks; ++b) {
        int at = lba + static_cast<int>(b);
        ReadBlock block = blockAsRead(at, std::span(disc).subspan(static_cast<std::size_t>(b) * kAudioBlockBytes,
                                                                  kAudioBlockBytes));
        putBlock(block, at, shape, buffer.subspan(static_cast<std::size_t>(b) * shape.blockBytes(), shape.blockBytes()));
    }
    lastReadLba_ = lba + static_cast<int>(blocks) - 1;
    return goodResult(bytes);
}

// One block as the host gets it: from the read cache when it is there, else
// as read now (a damaged or miscorrected block changed), and then cached.
ReadBlock DriveCore::blockAsRead(int lba, std::span<const std::uint8_t> fromDisc)
{
    if (const ReadBlock* cached = readCache_.find(lba))
        return *cached;
    ReadBlock block;
    std::copy(fromDisc.begin(), fromDisc.end(), block.audio.begin());
    const auto& unstable = config_.faults.unstableRead;
    if (unstable && unstable->lba == lba && (unstable->always || unstableReads_ < unstable->reads))
        damageRead(block, lba, ++unstableReads_);
    const auto& corrupt = config_.faults.corruptRead;
    if (corrupt && corrupt->lba == lba && fires(corrupt->repeat, spent_.corruptRead))
        miscorrect(block);
    readCache_.put(lba, block);
    return block;
}

void DriveCore::putBlock(const ReadBlock& block, int lba, const ReadShape& shape, Buffer out)
{
    std::size_t at = 0;
    if (shape.mainBytes > 0) {
        std::copy(block.audio.begin(), block.audio.end(), out.begin());
        at += shape.mainBytes;
    }
    if (shape.c2Bytes > 0) {
        std::copy(block.c2.begin(), block.c2.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        if (shape.c2Bytes > kC2PointerBytes) {
            // The block error byte (any C2 pointer set) and a pad byte follow.
            std::uint8_t any = 0;
            for (auto byte : block.c2)
                any = static_cast<std::uint8_t>(any | byte);
            out[at + kC2PointerBytes] = any;
            out[at + kC2PointerBytes + 1] = 0;
        }
        at += shape.c2Bytes;
    }
    if (shape.subBytes > 0) {
        auto q = qOfBlock(medium_.image->layout, lba);
        if (shape.subBytes == 16) {
            auto formatted = formattedQ(q);
            std::copy(formatted.begin(), formatted.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            auto raw = rawPw(q);
            std::copy(raw.begin(), raw.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// A read error hits only a block the drive must read from the disc.
std::optional<Sense> DriveCore::readFault(int lba, long long blocks)
{
    const auto& fault = config_.faults.readError;
    if (!fault || fault->lba < lba || fault->lba >= lba + blocks || readCache_.contains(fault->lba)
        || !fires(fault->repeat, spent_.readError))
        return std::nullopt;
    return sense::kLecUncorrectable;
}

base::ScsiResult DriveCore::playAudio12(Cdb cdb)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!isReadable())
        return refuse(sense::kLbaOutOfRange);
    long long start = static_cast<std::int32_t>(base::getBe32(cdb, 2));
    long long length = base::getBe32(cdb, 6);
    const DiscImage& image = *medium_.image;
    if (length == 0)
        return goodResult();
    if (start < image.firstReadableLba || start + length > image.layout.leadOut)
        return refuse(sense::kLbaOutOfRange);
    lastReadLba_ = static_cast<int>(start);
    return goodResult();
}

} // namespace vdrive
