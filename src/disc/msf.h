#pragma once
#include <cstdint>
#include <string>

namespace disc {

// A position or a length on a CD in frames (blocks of 2,352 bytes, 75 per
// second), with its minutes, seconds and frames. The three parts are plain
// binary numbers; formats that want BCD convert them where they are written.
class Msf {
public:
    static constexpr std::int32_t kFramesPerSecond = 75;
    static constexpr std::int32_t kFramesPerMinute = 60 * kFramesPerSecond;
    static constexpr std::int32_t kSamplesPerFrame = 588;

    constexpr Msf() = default;
    constexpr explicit Msf(std::int32_t lba) : lba_(lba) {}
    constexpr Msf(std::int32_t minutes, std::int32_t seconds, std::int32_t frames)
        : lba_(minutes * kFramesPerMinute + seconds * kFramesPerSecond + frames)
    {
    }

    constexpr std::int32_t lba() const { return lba_; }
    constexpr std::int32_t minutes() const { return lba_ / kFramesPerMinute; }
    constexpr std::int32_t seconds() const { return (lba_ % kFramesPerMinute) / kFramesPerSecond; }
    constexpr std::int32_t frames() const { return lba_ % kFramesPerSecond; }
    // Stereo sample pairs covered by this many frames.
    constexpr std::int64_t samples() const { return std::int64_t{lba_} * kSamplesPerFrame; }

    // "MM:SS:FF".
    std::string text() const;

    friend constexpr Msf operator+(Msf a, Msf b) { return Msf(a.lba_ + b.lba_); }
    friend constexpr Msf operator-(Msf a, Msf b) { return Msf(a.lba_ - b.lba_); }
    friend constexpr bool operator==(Msf a, Msf b) { return a.lba_ == b.lba_; }
    friend constexpr auto operator<=>(Msf a, Msf b) { return a.lba_ <=> b.lba_; }

private:
    std::int32_t lba_ = 0;
};

} // namespace disc
