#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "device/scsi_transport.h"
#include "disc/cd_audio.h"

// Reads a disc's digital audio with the reader transport's ReadCdda in runs of
// at most 10 blocks, one batch at a time.
//
// Secure mode compares two passes over a batch. A drive that caches audio
// would answer the second pass from its cache, so a damaged block would agree
// with itself: the batch is at least twice the cache, or the cache is
// evicted (by reading as many blocks elsewhere) before the second pass. A run
// whose two reads differ is read again, after evicting it each time, until
// two reads of it agree (at most kMaxSecureReads reads). With C2 pointers on,
// every read is a READ CD that asks for them, and a read whose pointers flag
// an error agrees with none: its run is read again like a mismatch.
namespace cdimport {

inline constexpr std::uint32_t kBlocksPerRun = 10;
// The most reads of one run in secure mode.
inline constexpr int kMaxSecureReads = 16;
// The cache eviction reads at most this many blocks (a drive with more is
// taken to hold this much).
inline constexpr std::uint32_t kMaxCacheBlocks = 64 * 1024 * 1024 / disc::kFrameBytes;

// Blocks of audio a cache of kilobytes holds, rounded up.
std::uint32_t cacheBlocksOf(int kilobytes);

class VerifiedBlockReader {
public:
    enum class Result { Read, Failed, Disagreed, Cancelled };

    struct Settings {
        bool secure = false;
        std::uint32_t cacheBlocks = 0;     // the drive's audio cache; 0: none
        std::uint32_t discEnd = 0;         // the lead-out: eviction reads stay below it
        bool useC2 = false;                // secure mode: C2 error pointers with every read (READ CD)
        std::function<bool()> cancelled;   // asked before every run read
    };

    // Allocates the buffers for one batch; throws std::bad_alloc when there
    // is no memory for them.
    VerifiedBlockReader(device::ScsiTransport& transport, Settings settings);

    // The most blocks one read() takes: 10 plainly; in secure mode twice the
    // cache (at least 10), in whole runs.
    std::uint32_t batchBlocks() const { return batch_; }

    // Reads blocks [first, first + count), count ≤ batchBlocks(). Failed: the
    // reader refused a run (failedRun() says which). Disagreed: no two of
    // kMaxSecureReads reads of a run agreed (disagreeingBlock()).
    Result read(std::uint32_t first, std::uint32_t count);
    // One read whose data is not used (the warm-up before a track).
    Result warmUp(std::uint32_t lba, std::uint32_t blocks);

    // The audio of the last batch read.
    std::span<const std::uint8_t> audio() const { return audio_; }
    struct Run {
        std::uint32_t lba = 0;
        std::uint32_t blocks = 0;
    };
    Run failedRun() const { return failedRun_; }
    std::uint32_t disagreeingBlock() const { return disagreeingBlock_; }
    // Runs read more than twice since the counter was reset.
    int rereadRuns() const { return rereadRuns_; }
    void resetRereadRuns() { rereadRuns_ = 0; }

private:
    // Reads a run into `into`; with C2 pointers, flagged says whether any
    // block of it has an error flagged (and the first such block).
    bool readRun(std::uint32_t lba, std::uint32_t blocks, std::span<std::uint8_t> into,
                 std::optional<std::uint32_t>* flagged = nullptr);
    bool readRunWithC2(std::uint32_t lba, std::uint32_t blocks, std::span<std::uint8_t> into,
                       std::optional<std::uint32_t>& flagged);
    Result readPass(std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& into,
                    std::vector<std::optional<std::uint32_t>>& flags);
    // Reads cacheBlocks blocks away from [first, first + count); their data is dropped.
    Result evict(std::uint32_t first, std::uint32_t count);
    Result settle(std::uint32_t lba, std::uint32_t blocks, std::span<std::uint8_t> agreed,
                  std::span<const std::uint8_t> second, std::optional<std::uint32_t> firstFlag,
                  std::optional<std::uint32_t> secondFlag);

    device::ScsiTransport& transport_;
    Settings settings_;
    std::uint32_t batch_;
    std::vector<std::uint8_t> first_;
    std::vector<std::uint8_t> second_;
    std::vector<std::vector<std::uint8_t>> extra_; // further reads of one run
    std::vector<std::uint8_t> scratch_;
    std::vector<std::uint8_t> c2Buffer_;                   // audio and C2 pointers of one run
    std::vector<std::optional<std::uint32_t>> firstFlags_;  // per run of a pass: its first flagged block
    std::vector<std::optional<std::uint32_t>> secondFlags_;
    std::span<const std::uint8_t> audio_;
    Run failedRun_;
    std::uint32_t disagreeingBlock_ = 0;
    int rereadRuns_ = 0;
};

} // namespace cdimport
