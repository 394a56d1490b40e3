#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "audio/block_sink.h"
#include "audio/mp3_stream_reader.h"
#include "audio/normalize.h"
#include "base/notifier.h"
#include "base/text_lookup.h"

// The producers: each turns one source file into one track of one-second
// 44,100 Hz stereo blocks (see BlockSink), ending with a BLOCK_TRACK_END block
// that holds the last partial second and silence.
namespace audio {

struct ProducerOptions {
    TrackGain gain;                                          // see trackGain()
    long mp3Watchdog = Mp3StreamReader::kDefaultWatchdog;    // "MP3DecoderWatchDog"
    std::optional<std::chrono::milliseconds> roomPoll;       // default: 100 ms WAVE, 1,000 ms MP3
    // Where the track starts, in CD-audio bytes (44,100 Hz stereo): playback
    // from a position. The audio before it is never decoded: a WAVE producer
    // skips startPosition × rate ÷ 44,100 bytes of its samples (half of that
    // for mono), an MP3 producer steps over the whole frames that end before
    // it.
    std::uint64_t startPosition = 0;
};

// Where producers send their reports: failures go to the burn dialog as
// message 1227 (text = the message), WAVE header failures also to the log as
// an error line (message 1629).
struct ProducerReports {
    base::Notifier& notifier;
    const base::TextLookup& texts;
};

// Both return true when the whole track was delivered, false on failure
// (reported, stop event set) or when the stop event was found set (nothing
// reported; no BLOCK_TRACK_END block).
bool produceWaveTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                      const ProducerOptions& options);
bool produceMp3Track(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                     const ProducerOptions& options);

// The bytes of a WAVE file's samples that lie before a start position (in
// CD-audio bytes): position × rate ÷ 44,100, halved for mono, rounded down to
// whole sample frames.
std::uint64_t waveStartOffset(std::uint64_t startPosition, std::uint32_t rate, int channels);

// Highest WAVE sample rate a producer converts; beyond it the file is refused
// as not supported.
inline constexpr std::uint32_t kMaxWaveSampleRate = 768000;

// Posts message 1227 with the text.
void postBurnError(base::Notifier& notifier, std::string text);

} // namespace audio
