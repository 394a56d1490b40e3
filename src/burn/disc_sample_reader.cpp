#include "burn/disc_sample_reader.h"

#include <algorithm>

#include "device/scsi_transport.h"
#include "disc/cd_audio.h"

namespace burn {

namespace {

constexpr std::int64_t kSamplesPerBlock = 588;
constexpr std::size_t kValuesPerBlock = kSamplesPerBlock * 2;
// Blocks per READ CD: just under 64 KiB, which every host adapter passes.
constexpr std::int32_t kBlocksPerRead = 27;
// The "Generic" reader type: READ CD, which every MMC drive answers.
constexpr int kReadCdReaderType = 0;

} // namespace

DiscSampleReader::DiscSampleReader(device::ScsiTransport& transport, std::int32_t leadOutLba)
    : transport_(transport), leadOut_(std::max(leadOutLba, 0)), savedReaderType_(transport.settings().cdRomType)
{
    transport_.setCdRomType(kReadCdReaderType);
}

DiscSampleReader::~DiscSampleReader()
{
    transport_.setCdRomType(savedReaderType_);
}

std::int64_t DiscSampleReader::endSample() const
{
    return static_cast<std::int64_t>(leadOut_) * kSamplesPerBlock;
}

std::int32_t DiscSampleReader::bufferEnd() const
{
    return bufferFirst_ + static_cast<std::int32_t>(buffer_.size() / kValuesPerBlock);
}

std::optional<SampleRun> DiscSampleReader::samples(std::int64_t from, std::int64_t to)
{
    from = std::clamp<std::int64_t>(from, 0, endSample());
    to = std::clamp<std::int64_t>(to, from, endSample());
    if (from == to)
        return SampleRun{from, {}};
    const auto firstBlock = static_cast<std::int32_t>(from / kSamplesPerBlock);
    const auto endBlock = static_cast<std::int32_t>((to + kSamplesPerBlock - 1) / kSamplesPerBlock);
    forgetBefore(firstBlock);
    if (!readUpTo(endBlock))
        return std::nullopt;
    const std::int64_t skip = from - static_cast<std::int64_t>(bufferFirst_) * kSamplesPerBlock;
    return SampleRun{from, std::span<const std::int16_t>(buffer_).subspan(static_cast<std::size_t>(skip) * 2,
                                                                         static_cast<std::size_t>(to - from) * 2)};
}

void DiscSampleReader::forgetBefore(std::int32_t lba)
{
    if (lba < bufferFirst_ || lba >= bufferEnd()) {
        buffer_.clear();
        bufferFirst_ = lba;
        return;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>((lba - bufferFirst_) * kValuesPerBlock));
    bufferFirst_ = lba;
}

bool DiscSampleReader::readUpTo(std::int32_t endLba)
{
    while (bufferEnd() < endLba) {
        const std::int32_t lba = bufferEnd();
        const std::int32_t count = std::min(kBlocksPerRead, leadOut_ - lba);
        const std::size_t held = buffer_.size();
        buffer_.resize(held + static_cast<std::size_t>(count) * kValuesPerBlock);
        std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buffer_.data() + held),
                                      static_cast<std::size_t>(count) * disc::kFrameBytes);
        const device::CddaReadRequest request{static_cast<std::uint32_t>(lba), static_cast<std::uint32_t>(count), bytes};
        if (!transport_.ReadCdda(request)) {
            buffer_.resize(held);
            failedLba_ = lba;
            transport_.GetSense(sense_.bytes);
            return false;
        }
    }
    return true;
}

} // namespace burn
