/*
 * Reads audio blocks from a drive in runs of kBlocksPerRun. read fills first_ and exposes it as
 * audio_; in secure mode it evicts the drive's cache, reads the same blocks into second_, and
 * hands each run where the passes differ or the drive flagged C2 errors to settle, which rereads
 * it into extra_ until two clean reads agree or the rereads run out. evict and warmUp read into
 * scratch_ and discard it; failures, disagreements and rereads are kept in failedRun_,
 * disagreeingBlock_ and rereadRuns_.
 */
#include "import/verified_block_reader.h"

#include <algorithm>

namespace cdimport {

namespace {

constexpr std::size_t kRunBytes = kBlocksPerRun * disc::kFrameBytes;
// READ CD's error field 01b: one C2 bit per byte of the block, 294 bytes.
constexpr std::size_t kC2Bytes = 294;
constexpr std::size_t kC2BlockBytes = disc::kFrameBytes + kC2Bytes;
constexpr std::uint8_t kReadCd = 0xBE;
constexpr std::uint8_t kCdDaSectors = 0x04;      // expected sector type 001b
constexpr std::uint8_t kUserDataAndC2 = 0x10 | 0x02;

std::uint32_t wholeRuns(std::uint32_t blocks)
{
    // Rounds up to whole runs: were a run 20 blocks, 45 would become 60.
    return (blocks + kBlocksPerRun - 1) / kBlocksPerRun * kBlocksPerRun;
}

} // namespace

std::uint32_t cacheBlocksOf(int kilobytes)
{
    // No cache size means no blocks to evict.
    if (kilobytes <= 0)
        return 0;
    const std::uint64_t bytes = static_cast<std::uint64_t>(kilobytes) * 1024;
    // Rounded up, so a partly filled block counts as a whole one, then capped at kMaxCacheBlocks.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>((bytes + disc::kFrameBytes - 1) / disc::kFrameBytes, kMaxCacheBlocks));
}

// In secure mode a batch covers twice the cache, at least one run, rounded up to whole runs, so a
// full batch reaches the size at which read skips eviction between its passes; otherwise a batch
// is one run.
VerifiedBlockReader::VerifiedBlockReader(device::ScsiTransport& transport, Settings settings)
    : transport_(transport), settings_(std::move(settings)),
      batch_(settings_.secure ? wholeRuns(std::max(2 * std::min(settings_.cacheBlocks, kMaxCacheBlocks), kBlocksPerRun))
                              : kBlocksPerRun),
      first_(std::size_t{batch_} * disc::kFrameBytes), scratch_(kRunBytes)
{
    if (settings_.secure) {
        if (settings_.useC2)
            c2Buffer_.resize(kBlocksPerRun * kC2BlockBytes);
        second_.resize(first_.size());
        // The two passes plus these buffers make at most kMaxSecureReads reads of one run.
        extra_.assign(kMaxSecureReads - 2, std::vector<std::uint8_t>(kRunBytes));
    }
}

bool VerifiedBlockReader::readRun(std::uint32_t lba, std::uint32_t blocks, std::span<std::uint8_t> into,
                                  std::optional<std::uint32_t>* flagged)
{
    std::span<std::uint8_t> buffer = into.first(std::size_t{blocks} * disc::kFrameBytes);
    // Zeroed first so that a refused or short read leaves silence, not an earlier run's data.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    if (flagged) {
        *flagged = std::nullopt;
        // Only reads that ask for flags use C2; eviction and warm-up reads pass none.
        if (settings_.useC2 && !c2Buffer_.empty())
            return readRunWithC2(lba, blocks, buffer, *flagged);
    }
    // A nonzero result from ReadCdda means the run was read.
    if (transport_.ReadCdda(device::CddaReadRequest{lba, blocks, buffer}) != 0)
        return true;
    failedRun_ = {lba, blocks};
    return false;
}

bool VerifiedBlockReader::readRunWithC2(std::uint32_t lba, std::uint32_t blocks, std::span<std::uint8_t> into,
                                        std::optional<std::uint32_t>& flagged)
{
    const std::span<std::uint8_t> raw = std::span(c2Buffer_).first(std::size_t{blocks} * kC2BlockBytes);
    std::fill(raw.begin(), raw.end(), std::uint8_t{0});
    // Block address big-endian in bytes 2–5; the block count sits in the low byte of the transfer
    // length alone.
    const device::Cdb cdb{kReadCd, kCdDaSectors, static_cast<std::uint8_t>(lba >> 24),
                          static_cast<std::uint8_t>(lba >> 16), static_cast<std::uint8_t>(lba >> 8),
                          static_cast<std::uint8_t>(lba), 0, 0, static_cast<std::uint8_t>(blocks), kUserDataAndC2, 0, 0};
    if (transport_.SendCommand(cdb, {}, raw) != device::kSendGood) {
        failedRun_ = {lba, blocks};
        return false;
    }
    // Each block arrives as its audio followed by its C2 bytes; any set C2 bit marks the block,
    // and flagged keeps the run's first such block.
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const auto block = raw.subspan(std::size_t{b} * kC2BlockBytes, kC2BlockBytes);
        std::copy_n(block.begin(), disc::kFrameBytes, into.begin() + std::size_t{b} * disc::kFrameBytes);
        const auto pointers = block.subspan(disc::kFrameBytes);
        if (!flagged && std::any_of(pointers.begin(), pointers.end(), [](std::uint8_t p) { return p != 0; }))
            flagged = lba + b;
    }
    return true;
}

VerifiedBlockReader::Result VerifiedBlockReader::readPass(std::uint32_t first, std::uint32_t count,
                                                          std::vector<std::uint8_t>& into,
                                                          std::vector<std::optional<std::uint32_t>>& flags)
{
    // One flag slot per run, indexed by done ÷ kBlocksPerRun.
    flags.assign((count + kBlocksPerRun - 1) / kBlocksPerRun, std::nullopt);
    for (std::uint32_t done = 0; done < count;) {
        if (settings_.cancelled && settings_.cancelled())
            return Result::Cancelled;
        const std::uint32_t blocks = std::min(kBlocksPerRun, count - done);
        if (!readRun(first + done, blocks, std::span(into).subspan(std::size_t{done} * disc::kFrameBytes),
                     &flags[done / kBlocksPerRun]))
            return Result::Failed;
        done += blocks;
    }
    return Result::Read;
}

VerifiedBlockReader::Result VerifiedBlockReader::read(std::uint32_t first, std::uint32_t count)
{
    // A count of 0 reads 1 block; more than a batch reads only a batch, so callers get at most
    // batch_ blocks per call.
    count = std::clamp<std::uint32_t>(count, 1, batch_);
    const std::size_t bytes = std::size_t{count} * disc::kFrameBytes;
    if (Result r = readPass(first, count, first_, firstFlags_); r != Result::Read)
        return r;
    // audio_ views first_, so a run that settle replaces in first_ shows in audio_ too.
    audio_ = std::span<const std::uint8_t>(first_).first(bytes);
    if (!settings_.secure)
        return Result::Read;
    // Fewer blocks than twice the cache: the first pass may still be cached.
    if (count < 2 * settings_.cacheBlocks)
        if (Result r = evict(first, count); r != Result::Read)
            return r;
    if (Result r = readPass(first, count, second_, secondFlags_); r != Result::Read)
        return r;
    // Compared run by run, matching the flag slots, so only differing or flagged runs are reread.
    for (std::uint32_t done = 0; done < count; done += kBlocksPerRun) {
        const std::uint32_t blocks = std::min(kBlocksPerRun, count - done);
        const std::size_t at = std::size_t{done} * disc::kFrameBytes;
        const std::size_t size = std::size_t{blocks} * disc::kFrameBytes;
        const auto a = std::span(first_).subspan(at, size);
        const auto b = std::span<const std::uint8_t>(second_).subspan(at, size);
        const auto& flagA = firstFlags_[done / kBlocksPerRun];
        const auto& flagB = secondFlags_[done / kBlocksPerRun];
        if (flagA || flagB || !std::equal(a.begin(), a.end(), b.begin()))
            if (Result r = settle(first + done, blocks, a, b, flagA, flagB); r != Result::Read)
                return r;
    }
    return Result::Read;
}

// The two passes disagree on this run (or the drive flagged errors in it):
// read it again, evicting it first each time, until a read without flagged
// errors agrees with an earlier one; that read is kept in agreed.
VerifiedBlockReader::Result VerifiedBlockReader::settle(std::uint32_t lba, std::uint32_t blocks,
                                                        std::span<std::uint8_t> agreed,
                                                        std::span<const std::uint8_t> second,
                                                        std::optional<std::uint32_t> firstFlag,
                                                        std::optional<std::uint32_t> secondFlag)
{
    // Only reads the drive did not flag may vouch for data.
    std::vector<std::span<const std::uint8_t>> reads;
    if (!firstFlag)
        reads.push_back(agreed);
    if (!secondFlag)
        reads.push_back(second);
    const std::optional<std::uint32_t> flaggedBlock = firstFlag ? firstFlag : secondFlag;
    const bool twoClean = reads.size() == 2;
    // Copies of both passes, to locate the first differing block once the rereads are spent.
    std::vector<std::uint8_t> firstRead(agreed.begin(), agreed.end());
    std::vector<std::uint8_t> secondRead(second.begin(), second.end());
    // Counted once per settled run, however many rereads it takes.
    ++rereadRuns_;
    for (std::size_t k = 0; k < extra_.size(); ++k) {
        if (Result r = evict(lba, blocks); r != Result::Read)
            return r;
        if (settings_.cancelled && settings_.cancelled())
            return Result::Cancelled;
        std::optional<std::uint32_t> flagged;
        if (!readRun(lba, blocks, extra_[k], &flagged))
            return Result::Failed;
        if (flagged)
            continue; // the drive says this read is wrong: it agrees with nothing
        // Only the run's own bytes: a last run shorter than kBlocksPerRun compares just its
        // blocks.
        const auto latest = std::span<const std::uint8_t>(extra_[k]).first(agreed.size());
        for (const auto& earlier : reads) {
            if (std::equal(earlier.begin(), earlier.end(), latest.begin())) {
                std::copy(latest.begin(), latest.end(), agreed.begin());
                return Result::Read;
            }
        }
        // A clean read that matches nothing may still be matched by a later one.
        reads.push_back(latest);
    }
    // When either pass was flagged, the block the drive flagged is reported (the first pass's if
    // it flagged one).
    if (!twoClean && flaggedBlock) {
        disagreeingBlock_ = *flaggedBlock;
        return Result::Disagreed;
    }
    const auto differs = std::mismatch(firstRead.begin(), firstRead.end(), secondRead.begin()).first;
    // Both passes were clean and differ: the block holding the first differing byte, e.g. a
    // difference 3 frames in gives lba + 3.
    disagreeingBlock_ = lba + static_cast<std::uint32_t>((differs - firstRead.begin()) / disc::kFrameBytes);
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
    // E.g. want 500, first 100000, count 50, disc end 100200: 100550 passes the end, so blocks
    // 99000–99499 are read, and a read-ahead as large as the cache would stop at 99999, before the
    // run.
    if (first + count + want <= end) {
        areas.push_back({first + count, want});
    } else if (first >= 2 * want) {
        areas.push_back({first - 2 * want, want});
    } else {
        // The disc is too short for either: read all of it outside the run.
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
    // Reads one to kBlocksPerRun blocks into scratch and keeps nothing; only success or failure
    // counts.
    blocks = std::clamp<std::uint32_t>(blocks, 1, kBlocksPerRun);
    return readRun(lba, blocks, scratch_) ? Result::Read : Result::Failed;
}

} // namespace cdimport
