// READ(10), READ CD, READ CD MSF, the vendor audio reads D4h and D8h, and
// PLAY AUDIO(12).
#include <algorithm>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

namespace {

constexpr int kSectorTypeAny = 0;
constexpr int kSectorTypeCdda = 1;
constexpr std::uint8_t kUserData = 0x10;
constexpr std::uint8_t kMainChannelFields = 0xF8; // sync, header codes, user data, EDC/ECC
constexpr std::uint8_t kC2Fields = 0x06;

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
    if ((cdb[9] & kC2Fields) != 0 || cdb[10] != 0) // C2 errors and sub-channel are not offered
        return refuse(sense::kInvalidFieldInCdb);
    std::uint8_t fields = cdb[9] & kMainChannelFields;
    if (fields == 0) { // no main-channel data asked for
        if (auto absent = mediumAbsent())
            return refuse(*absent);
        return goodResult();
    }
    if (!(fields & kUserData))
        return refuse(sense::kInvalidFieldInCdb); // an audio sector has no sync, header or EDC without its data
    return readAudio(lba, blocks, buffer);
}

base::ScsiResult DriveCore::readAudio(int lba, long long blocks, Buffer buffer)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!isReadable())
        return refuse(sense::kLbaOutOfRange);
    const DiscImage& image = *medium_.image;
    if (lba < image.firstReadableLba || blocks < 0 || static_cast<long long>(lba) + blocks > image.layout.leadOut)
        return refuse(sense::kLbaOutOfRange);
    std::size_t bytes = static_cast<std::size_t>(blocks) * kAudioBlockBytes;
    if (buffer.size() < bytes)
        return refuse(sense::kInvalidFieldInCdb); // the host cannot take the whole transfer
    if (bytes == 0)
        return goodResult();
    if (auto fault = readFault(lba, blocks))
        return refuse(*fault);
    auto& in = reader();
    in.clear();
    in.seekg(static_cast<std::streamoff>((lba + image.binFrameOfLba0) * static_cast<long long>(kAudioBlockBytes)));
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(bytes));
    if (static_cast<std::size_t>(in.gcount()) != bytes)
        return refuse(sense::kUnrecoveredReadError);
    corruptRead(lba, blocks, buffer);
    return goodResult(bytes);
}

std::optional<Sense> DriveCore::readFault(int lba, long long blocks)
{
    const auto& fault = config_.faults.readError;
    if (!fault || fault->lba < lba || fault->lba >= lba + blocks || !fires(fault->repeat, spent_.readError))
        return std::nullopt;
    return sense::kLecUncorrectable;
}

// A block read wrong: every 97th byte of it inverted, as an error that the
// drive's correction missed would change it.
void DriveCore::corruptRead(int lba, long long blocks, Buffer buffer)
{
    const auto& fault = config_.faults.corruptRead;
    if (!fault || fault->lba < lba || fault->lba >= lba + blocks || !fires(fault->repeat, spent_.corruptRead))
        return;
    auto block = buffer.subspan(static_cast<std::size_t>(fault->lba - lba) * kAudioBlockBytes, kAudioBlockBytes);
    for (std::size_t i = 0; i < block.size(); i += 97)
        block[i] = static_cast<std::uint8_t>(~block[i]);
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
    return goodResult();
}

} // namespace vdrive
