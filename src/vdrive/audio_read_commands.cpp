// READ CD, READ(10), the vendor audio reads D4h and D8h, and PLAY AUDIO(12).
#include <algorithm>

#include "base/byte_order.h"
#include "vdrive/drive_core.h"

namespace vdrive {

base::ScsiResult DriveCore::readCd(Cdb cdb, Buffer buffer)
{
    int sectorType = (cdb[1] >> 2) & 0x07;
    if (sectorType != 0 && sectorType != 1)
        return refuse(sense::kIllegalModeForTrack);
    if ((cdb[9] & 0x06) != 0 || cdb[10] != 0) // C2 errors and sub-channel are not offered
        return refuse(sense::kInvalidFieldInCdb);
    int lba = static_cast<std::int32_t>(base::getBe32(cdb, 2));
    int blocks = static_cast<int>(base::getBe24(cdb, 6));
    if ((cdb[9] & 0xF8) == 0) { // no main-channel data asked for
        if (auto absent = mediumAbsent())
            return refuse(*absent);
        return goodResult();
    }
    return readAudio(lba, blocks, buffer);
}

base::ScsiResult DriveCore::readAudio(int lba, int blocks, Buffer buffer)
{
    if (auto absent = mediumAbsent())
        return refuse(*absent);
    if (!isReadable())
        return refuse(sense::kLbaOutOfRange);
    const DiscImage& image = *medium_.image;
    if (lba < image.firstReadableLba || blocks < 0 || static_cast<long long>(lba) + blocks > image.layout.leadOut)
        return refuse(sense::kLbaOutOfRange);
    std::size_t whole = std::min<std::size_t>(static_cast<std::size_t>(blocks), buffer.size() / kAudioBlockBytes);
    std::size_t bytes = whole * kAudioBlockBytes;
    if (bytes == 0)
        return goodResult();
    auto& in = reader();
    in.clear();
    in.seekg(static_cast<std::streamoff>((lba + image.binFrameOfLba0) * static_cast<long long>(kAudioBlockBytes)));
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(bytes));
    if (static_cast<std::size_t>(in.gcount()) != bytes)
        return refuse(sense::kUnrecoveredReadError);
    return goodResult(bytes);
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
