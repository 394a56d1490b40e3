#pragma once
#include <cstdint>

// The units of CD audio, defined once for the whole program: 44,100 Hz,
// 16-bit, stereo; one frame (block) = 2,352 bytes = 588 sample pairs; 75
// frames a second.
namespace disc {

inline constexpr std::uint32_t kSampleRate = 44100;
inline constexpr std::uint32_t kFrameBytes = 2352;
inline constexpr std::uint32_t kFramesPerSecond = 75;
inline constexpr std::uint32_t kBytesPerSecond = kFrameBytes * kFramesPerSecond; // 176,400
inline constexpr std::uint32_t kBytesPerMinute = kBytesPerSecond * 60;          // 10,584,000

// The two-second pause before track 1: disc time 00:02:00 is position 0.
inline constexpr std::int32_t kPregapFrames = 150;
// The lead-in and lead-out a recorder writes when the disc's lead-in starts
// before 80 minutes (most CD-R), and the lead-out of the other discs.
inline constexpr std::int32_t kLeadInFrames = 4500;   // 60 seconds
inline constexpr std::int32_t kLeadOutFrames = 2250;  // 30 seconds
inline constexpr std::int32_t kLongLeadOutFrames = 6750; // 90 seconds

} // namespace disc
