#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The arithmetic of a verify: where the disc's samples lie against the
// source's (the combined write and read offset of the recorder), and how
// many samples of a track differ. Samples here are stereo sample pairs (588
// to a frame); spans hold them interleaved, left then right.
namespace burn {

// How far the search for the offset looks either way, in samples.
inline constexpr int kMaxVerifyOffset = 5000;
// The source window the search aligns: one second from the track's middle.
inline constexpr std::int64_t kOffsetWindowSamples = 44100;

// Samples at a position: `first` is the position of samples[0..1].
struct SampleRun {
    std::int64_t first = 0;
    std::span<const std::int16_t> samples;

    std::int64_t count() const { return static_cast<std::int64_t>(samples.size() / 2); }
    std::int64_t end() const { return first + count(); }
};

// The offset X at which the window equals the read samples exactly: read
// position window.first + X holds window's first sample. Offsets nearest 0
// are tried first (0, +1, -1, +2, …) up to ±maxOffset; a placement that
// needs samples outside `read` does not count. Nothing when none matches.
std::optional<int> findOffset(const SampleRun& window, const SampleRun& read, int maxOffset = kMaxVerifyOffset);

// True when the samples are not all alike: only such a window can show
// where it lies (silence matches at every offset).
bool hasContent(std::span<const std::int16_t> samples);

// Where the offset window of a track of `trackSamples` samples starts: at
// its middle, moved back so that the window ends inside the track.
std::int64_t offsetWindowStart(std::int64_t trackSamples);

// The differences found in one track.
class TrackDifferences {
public:
    // Compares expected with actual (same size) sample pair by sample pair;
    // position is the track position of their first sample.
    void compare(std::int64_t position, std::span<const std::int16_t> expected, std::span<const std::int16_t> actual);

    std::int64_t differing() const { return differing_; }
    // The track position of the first differing sample; nothing when none differs.
    std::optional<std::int64_t> firstDifference() const { return first_; }

private:
    std::int64_t differing_ = 0;
    std::optional<std::int64_t> first_;
};

// A track position as "mm:ss.ff" (minutes, seconds and frames of 1/75 s).
std::string trackTimeText(std::int64_t samplePosition);

} // namespace burn
