#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include "disc/cd_audio.h"

// The one-second unit that producers hand to the burn pipeline and the
// player: 75 CD frames of 44,100 Hz 16-bit stereo PCM.
namespace audio {

static_assert(std::endian::native == std::endian::little,
              "PCM blocks hold little-endian samples in host order");

inline constexpr std::uint32_t kPcmBlockBytes = disc::kBytesPerSecond; // one second
inline constexpr std::uint32_t kPcmBlockSamples = kPcmBlockBytes / 2;   // 88,200 values
inline constexpr std::uint32_t kPcmBlockFrames = kPcmBlockBytes / 4;    // 44,100 sample pairs

// Kinds of block, with the numbers the queue's records carry.
enum BlockKind : std::uint8_t {
    BLOCK_DATA = 1,       // one full second of a track
    BLOCK_TRACK_END = 2,  // the last block of a track: its final audio, then silence
    BLOCK_STREAM_END = 3, // end of the whole stream; carries no audio
};

// One block: the kind, the payload length (176,400, or 0 for the stream end)
// and the payload as interleaved left/right 16-bit samples. Samples are kept
// in host order, which is little-endian on every supported host, so bytes()
// is the CD audio byte stream as written to disc.
struct PcmBlock {
    BlockKind kind = BLOCK_DATA;
    std::uint32_t payloadLength = kPcmBlockBytes;
    std::array<std::int16_t, kPcmBlockSamples> samples{};

    std::span<std::int16_t> payload() { return samples; }
    std::span<const std::int16_t> payload() const { return samples; }
    std::span<const std::byte> bytes() const
    {
        return std::as_bytes(std::span(samples)).first(payloadLength);
    }

    // A block of the given kind with a zeroed payload; a BLOCK_STREAM_END block
    // has payload length 0. Returns null when the memory cannot be had.
    static std::unique_ptr<PcmBlock> make(BlockKind kind);
};

} // namespace audio
