/*
 * Reads runs of CD audio blocks through the transport's ReadCdda into buffers allocated once, and
 * in secure mode repeats the read of a run until two copies are byte for byte equal. read() clamps
 * the block count, then either reads once into buffer 0 or hands over to readSecurely(), which
 * fills the buffers in turn and compares each new one with all earlier ones. audio() is a view
 * into whichever buffer held the accepted copy, so it stays valid only until a later read writes
 * that buffer again.
 */
#include "import/audio_run_reader.h"

#include <algorithm>

namespace cdimport {

namespace {

// The size of every buffer: room for the longest run that the clamping in read() and warmUp()
// allows.
constexpr std::size_t kRunBytes = kBlocksPerRun * disc::kFrameBytes;

} // namespace

AudioRunReader::AudioRunReader(device::ScsiTransport& transport, bool secure)
    : transport_(transport), secure_(secure),
      buffers_(secure ? kMaxSecureReads : 1, std::vector<std::uint8_t>(kRunBytes))
{
}

std::span<const std::uint8_t> AudioRunReader::slot(std::size_t index, std::uint32_t blocks) const
{
    // blocks must not exceed kBlocksPerRun, which the clamping in the public methods ensures, or
    // first() would reach past the buffer.
    return std::span<const std::uint8_t>(buffers_[index]).first(blocks * disc::kFrameBytes);
}

bool AudioRunReader::readInto(std::size_t index, std::uint32_t lba, std::uint32_t blocks)
{
    std::span<std::uint8_t> buffer = std::span<std::uint8_t>(buffers_[index]).first(blocks * disc::kFrameBytes);
    // Cleared first, so that no bytes of an earlier run stay in the view if the transport does not
    // write all of it.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    // Any nonzero result from ReadCdda counts as success.
    return transport_.ReadCdda(device::CddaReadRequest{lba, blocks, buffer}) != 0;
}

AudioRunReader::Result AudioRunReader::read(std::uint32_t lba, std::uint32_t blocks)
{
    // For example, 0 becomes 1 and 25 becomes 10, so the slot views always fit the buffers.
    blocks = std::clamp<std::uint32_t>(blocks, 1, kBlocksPerRun);
    if (secure_)
        return readSecurely(lba, blocks);
    if (!readInto(0, lba, blocks))
        return Result::Failed;
    audio_ = slot(0, blocks);
    return Result::Read;
}

AudioRunReader::Result AudioRunReader::warmUp(std::uint32_t lba, std::uint32_t blocks)
{
    blocks = std::clamp<std::uint32_t>(blocks, 1, kBlocksPerRun);
    return readInto(0, lba, blocks) ? Result::Read : Result::Failed;
}

AudioRunReader::Result AudioRunReader::readSecurely(std::uint32_t lba, std::uint32_t blocks)
{
    // Copy k is compared with copies 0 … k−1, and the first equal pair ends the run. If copies 0
    // and 1 are equal, it returns at k = 1. If they differ and copy 2 equals copy 0, it returns at
    // k = 2. There are at most buffers_.size() reads.
    for (std::size_t k = 0; k < buffers_.size(); ++k) {
        if (!readInto(k, lba, blocks))
            return Result::Failed;
        const auto latest = slot(k, blocks);
        for (std::size_t j = 0; j < k; ++j) {
            const auto earlier = slot(j, blocks);
            if (std::equal(earlier.begin(), earlier.end(), latest.begin())) {
                audio_ = latest;
                // k > 1 means a third or later read was needed, which is what rereadRuns() counts.
                if (k > 1)
                    ++rereadRuns_;
                return Result::Read;
            }
        }
    }
    // No two copies matched. Only the first two are used to locate the difference; secure mode
    // always has at least two buffers.
    const auto first = slot(0, blocks);
    const auto second = slot(1, blocks);
    const auto differs = std::mismatch(first.begin(), first.end(), second.begin()).first;
    // The byte offset of the first difference is divided by the frame size. A difference at byte 2
    // × kFrameBytes + 7 gives lba + 2. The two copies are known to differ, so mismatch never
    // reaches the end.
    disagreeingBlock_ = lba + static_cast<std::uint32_t>((differs - first.begin()) / disc::kFrameBytes);
    return Result::Disagreed;
}

} // namespace cdimport
