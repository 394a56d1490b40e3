#include "import/verified_block_reader.h"

#include <algorithm>

namespace cdimport {

namespace {

constexpr std::size_t kRunBytes = kBlocksPerRun * disc::kFrameBytes;

std::uint32_t wholeRuns(std::uint32_t blocks)
{
    return (blocks + kBlocksPerRun - 1) / kBlocksPerRun * kBlocksPerRun;
}

} // namespace

std::uint32_t cacheBlocksOf(int kilobytes)
{
    if (kilobytes <= 0)
        return 0;
    const std::uint64_t bytes = static_cast<std::uint64_t>(kilobytes) * 1024;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>((bytes + disc::kFrameBytes - 1) / disc::kFrameBytes, kMaxCacheBlocks));
}

VerifiedBlockReader::VerifiedBlockReader(device::ScsiTransport& transport, Settings settings)
    : transport_(transport), settings_(std::move(settings)),
      batch_(settings_.secure ? wholeRuns(std::max(2 * std::min(settings_.cacheBlocks, kMaxCacheBlocks), kBlocksPerRun))
                              : kBlocksPerRun),
      first_(std::size_t{batch_} * disc::kFrameBytes), scratch_(kRunBytes)
{
    if (settings_.secure) {
        second_.resize(first_.size());
        extra_.assign(kMaxSecureReads - 2, std::vector<std::uint8_t>(kRunBytes));
    }
}

bool VerifiedBlockReader::readRun(std::uint32_t lba, std::uint32_t blocks, std::span<std::uint8_t> into)
{
    std::span<std::uint8_t> buffer = into.first(std::size_t{blocks} * disc::kFrameBytes);
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    if (transport_.ReadCdda(device::CddaReadRequest{lba, blocks, buffer}) != 0)
        return true;
    failedRun_ = {lba, blocks};
    return false;
}

VerifiedBlockReader::Result VerifiedBlockReader::readPass(std::uint32_t first, std::uint32_t count,
                                                          std::vector<std::uint8_t>& into)
{
    for (std::uint32_t done = 0; done < count;) {
        if (settings_.cancelled && settings_.cancelled())
            return Result::Cancelled;
        const std::uint32_t blocks = std::min(kBlocksPerRun, count - done);
        if (!readRun(first + done, blocks, std::span(into).subspan(std::size_t{done} * disc::kFrameBytes)))
            return Result::Failed;
        done += blocks;
    }
    return Result::Read;
}

VerifiedBlockReader::Result VerifiedBlockReader::read(std::uint32_t first, std::uint32_t count)
{
    count = std::clamp<std::uint32_t>(count, 1, batch_);
    const std::size_t bytes = std::size_t{count} * disc::kFrameBytes;
    if (Result r = readPass(first, count, first_); r != Result::Read)
        return r;
    audio_ = std::span<const std::uint8_t>(first_).first(bytes);
    if (!settings_.secure)
        return Result::Read;
    // Fewer blocks than twice the cache: the first pass may still be cached.
    if (count < 2 * settings_.cacheBlocks)
        if (Result r = evict(first, count); r != Result::Read)
            return r;
    if (Result r = readPass(first, count, second_); r != Result::Read)
        return r;
    for (std::uint32_t done = 0; done < count; done += kBlocksPerRun) {
        const std::uint32_t blocks = std::min(kBlocksPerRun, count - done);
        const std::size_t at = std::size_t{done} * disc::kFrameBytes;
        const std::size_t size = std::size_t{blocks} * disc::kFrameBytes;
        const auto a = std::span(first_).subspan(at, size);
        const auto b = std::span<const std::uint8_t>(second_).subspan(at, size);
        if (!std::equal(a.begin(), a.end(), b.begin()))
            if (Result r = settle(first + done, blocks, a, b); r != Result::Read)
                return r;
    }
    return Result::Read;
}

// The two passes disagree on this run: read it again, evicting it first each
// time, until a read agrees with an earlier one; that read is kept in agreed.
VerifiedBlockReader::Result VerifiedBlockReader::settle(std::uint32_t lba, std::uint32_t blocks,
                                                        std::span<std::uint8_t> agreed,
                                                        std::span<const std::uint8_t> second)
{
    std::vector<std::span<const std::uint8_t>> reads{agreed, second};
    ++rereadRuns_;
    for (std::size_t k = 0; k < extra_.size(); ++k) {
        if (Result r = evict(lba, blocks); r != Result::Read)
            return r;
        if (settings_.cancelled && settings_.cancelled())
            return Result::Cancelled;
        if (!readRun(lba, blocks, extra_[k]))
            return Result::Failed;
        const auto latest = std::span<const std::uint8_t>(extra_[k]).first(agreed.size());
        for (const auto& earlier : reads) {
            if (std::equal(earlier.begin(), earlier.end(), latest.begin())) {
                std::copy(latest.begin(), latest.end(), agreed.begin());
                return Result::Read;
            }
        }
        reads.push_back(latest);
    }
    const auto differs = std::mismatch(reads[0].begin(), reads[0].end(), reads[1].begin()).first;
    disagreeingBlock_ = lba + static_cast<std::uint32_t>((differs - reads[0].begin()) / disc::kFrameBytes);
    return Result::Disagreed;
}

// A read-ahead cache holds what follows a read, so the eviction reads after
// the run when the disc has room there, else well before it (so that its
// read-ahead does not reach the run), else whatever else the disc has.
VerifiedBlockReader::Result VerifiedBlockReader::evict(std::uint32_t first, std::uint32_t count)
{
    const std::uint32_t want = std::min(settings_.cacheBlocks, kMaxCacheBlocks);
    if (want == 0)
        return Result::Read;
    const std::uint32_t end = settings_.discEnd;
    std::vector<Run> areas;
    if (first + count + want <= end) {
        areas.push_back({first + count, want});
    } else if (first >= 2 * want) {
        areas.push_back({first - 2 * want, want});
    } else {
        if (first + count < end)
            areas.push_back({first + count, end - first - count});
        if (first > 0)
            areas.push_back({0, first});
    }
    for (const Run& area : areas) {
        for (std::uint32_t done = 0; done < area.blocks;) {
            if (settings_.cancelled && settings_.cancelled())
                return Result::Cancelled;
            const std::uint32_t blocks = std::min(kBlocksPerRun, area.blocks - done);
            // A refused eviction read does not matter: its data is not used.
            readRun(area.lba + done, blocks, scratch_);
            done += blocks;
        }
    }
    return Result::Read;
}

VerifiedBlockReader::Result VerifiedBlockReader::warmUp(std::uint32_t lba, std::uint32_t blocks)
{
    blocks = std::clamp<std::uint32_t>(blocks, 1, kBlocksPerRun);
    return readRun(lba, blocks, scratch_) ? Result::Read : Result::Failed;
}

} // namespace cdimport
