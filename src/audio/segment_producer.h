#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "audio/producers.h"

namespace audio {

// How a source file holds its samples when it is not a typed audio file: raw
// 44,100 Hz 16-bit stereo, little-endian (a cue sheet's BINARY) or
// big-endian (MOTOROLA).
enum class RawSampleOrder : std::uint8_t { None, LittleEndian, BigEndian };

// A part of a source file that is one track (a track of a cue album): some
// generated silence, then `frames` CD frames (1/75 s) of the source from
// frame `start` on. Frames of the source are counted as 44,100 Hz audio, so
// the positions hold for any source rate.
struct SourceSegment {
    std::int32_t leadingSilence = 0;
    std::uint64_t start = 0;
    std::int32_t frames = 0;
    RawSampleOrder raw = RawSampleOrder::None;

    friend bool operator==(const SourceSegment&, const SourceSegment&) = default;
};

// Produces the segment as one track: the silence, then the source audio of
// the segment (converted and scaled as the file's producer does it), ending
// with a BLOCK_TRACK_END block. The source is decoded from the segment's
// start and no further than its end. Returns as produceTrack does; a raw file
// that cannot be opened or read fails with 1227 and message 104 or 120.
bool produceSegment(FileType type, const std::filesystem::path& path, const SourceSegment& segment,
                    BlockSink& sink, const ProducerReports& reports, const ProducerOptions& options);

// The peak decision of a segment: its audio as the producer delivers it
// (unscaled), the first byteLength bytes of the track. Empty on failure
// (reported as by the producer) or when stopped.
std::optional<PeakDecision> scanSegmentPeak(FileType type, const std::filesystem::path& path,
                                            const SourceSegment& segment, std::uint64_t byteLength,
                                            base::ManualResetEvent& stop, const ProducerReports& reports,
                                            const ProducerOptions& options, const NormalizeSettings& settings);

} // namespace audio
