#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "audio/block_sink.h"
#include "audio/file_type.h"
#include "audio/mp3_stream_reader.h"
#include "audio/normalize.h"
#include "audio/soxr_resampler.h"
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
    // The converter of sources that are not 44,100 Hz ("Resampler").
    ResamplerKind resampler = ResamplerKind::Linear;
};

// Where producers send their reports: every failure goes to the burn dialog
// as message 1227 (text = the message), which also puts it in the log.
struct ProducerReports {
    base::Notifier& notifier;
    const base::TextLookup& texts;
};

// A WAVE file other than 16-bit PCM in a RIFF file (8, 20, 24 or 32 bits,
// floating point, RF64, Wave64) is handed to produceSoundFileTrack.
// Both return true when the whole track was delivered, false on failure
// (reported, stop event set) or when the stop event was found set (nothing
// reported; no BLOCK_TRACK_END block).
bool produceWaveTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                      const ProducerOptions& options);
bool produceMp3Track(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                     const ProducerOptions& options);
// FLAC, Ogg Vorbis, Opus, AIFF and WAVE other than 16-bit PCM through libsndfile. More than 16 bits are
// reduced with TPDF dither seeded from the path and the length, so two runs
// over one file give the same blocks. A file that cannot be used fails as a
// WAVE header does (1227); a damaged stream (a decoder error, or
// fewer or more frames than the file states) fails with 1227 and message
// 3021, never with silence.
bool produceSoundFileTrack(const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                           const ProducerOptions& options);

// The producer of a file type: the one entry point for the burn, the
// command line and the player. A type no producer reads (None) fails with
// 1227 and message 125 with the path, so a track is never burned as silence.
bool produceTrack(FileType type, const std::filesystem::path& path, BlockSink& sink, const ProducerReports& reports,
                  const ProducerOptions& options);
// The bytes of a WAVE file's samples that lie before a start position (in
// CD-audio bytes): position × rate ÷ 44,100, halved for mono, rounded down to
// whole sample frames.
std::uint64_t waveStartOffset(std::uint64_t startPosition, std::uint32_t rate, int channels);

// Posts message 1227 with the text.
void postBurnError(base::Notifier& notifier, std::string text);

} // namespace audio
