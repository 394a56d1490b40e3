#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Disc positions in the drive's own terms: minutes, seconds and frames of
// absolute disc time (75 frames a second), and logical block addresses where
// LBA 0 is disc time 00:02:00.
namespace vdrive {

inline constexpr int kFramesPerSecond = 75;
inline constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
inline constexpr int kMsfOffset = 150;          // LBA 0 = 00:02:00
inline constexpr int kLeadInMsfBase = 450000;   // 100:00:00: lead-in times wrap below it
inline constexpr std::size_t kAudioBlockBytes = 2352;

struct Msf {
    int minute = 0;
    int second = 0;
    int frame = 0;

    constexpr int frames() const { return minute * kFramesPerMinute + second * kFramesPerSecond + frame; }
    static constexpr Msf fromFrames(int frames)
    {
        return Msf{frames / kFramesPerMinute, frames / kFramesPerSecond % 60, frames % kFramesPerSecond};
    }
    bool operator==(const Msf&) const = default;
};

// The LBA of an absolute disc time. Times of 80:00:00 and later lie in the
// lead-in area and give negative addresses, as MMC drives count them.
constexpr int lbaFromMsf(Msf msf)
{
    int frames = msf.frames();
    return frames >= 80 * kFramesPerMinute ? frames - kLeadInMsfBase - kMsfOffset : frames - kMsfOffset;
}

// The absolute disc time of an LBA (negative LBAs wrap into the lead-in times).
constexpr Msf msfFromLba(int lba)
{
    int frames = lba + kMsfOffset;
    return Msf::fromFrames(frames < 0 ? frames + kLeadInMsfBase : frames);
}

// "MM:SS:FF" with seconds below 60 and frames below 75.
std::optional<Msf> parseMsf(std::string_view text);
// A number of 1 to maxDigits decimal digits, nothing else.
std::optional<int> parseDecimal(std::string_view text, std::size_t maxDigits);
std::string formatMsf(Msf msf);

} // namespace vdrive
