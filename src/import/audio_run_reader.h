#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/scsi_transport.h"
#include "disc/cd_audio.h"

// Reads a track's digital audio with the reader transport's ReadCdda, one run
// of at most 10 blocks at a time, into buffers allocated once for the whole
// extraction. In secure mode every run is read at least twice and read again
// until two reads agree.
namespace cdimport {

inline constexpr std::uint32_t kBlocksPerRun = 10;
// The most reads of one run in secure mode.
inline constexpr int kMaxSecureReads = 16;

class AudioRunReader {
public:
    enum class Result { Read, Failed, Disagreed };

    // Allocates the buffers (one, or kMaxSecureReads in secure mode); throws
    // std::bad_alloc when there is no memory for them.
    AudioRunReader(device::ScsiTransport& transport, bool secure);

    // Reads `blocks` blocks (1 … 10) from lba. Failed: the reader refused a
    // read. Disagreed (secure mode): kMaxSecureReads reads gave no two alike.
    Result read(std::uint32_t lba, std::uint32_t blocks);
    // One read whose data is not used (the warm-up before a track), also in
    // secure mode: Read or Failed.
    Result warmUp(std::uint32_t lba, std::uint32_t blocks);
    // The audio of the last run read.
    std::span<const std::uint8_t> audio() const { return audio_; }
    // After Disagreed: the first block in which the first two reads differ.
    std::uint32_t disagreeingBlock() const { return disagreeingBlock_; }
    // Runs that took more than two reads since the counter was reset.
    int rereadRuns() const { return rereadRuns_; }
    void resetRereadRuns() { rereadRuns_ = 0; }

private:
    bool readInto(std::size_t slot, std::uint32_t lba, std::uint32_t blocks);
    Result readSecurely(std::uint32_t lba, std::uint32_t blocks);
    std::span<const std::uint8_t> slot(std::size_t index, std::uint32_t blocks) const;

    device::ScsiTransport& transport_;
    bool secure_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::span<const std::uint8_t> audio_;
    std::uint32_t disagreeingBlock_ = 0;
    int rereadRuns_ = 0;
};

} // namespace cdimport
