#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "audio/file_type.h"
#include "audio/mp3_stream_reader.h"
#include "audio/normalize.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"

// The peak scans of the normalisation pre-pass: each reads one track,
// finds its absolute peak and decides whether the producers scale it.
namespace audio {

// What a scan shares with the burn job and its dialog.
struct PeakScanJob {
    base::Notifier& notifier;          // progress 1224 and errors 1227
    const base::TextLookup& texts;
    base::ManualResetEvent& stop;      // set: stop; set by a scan on failure
    std::uint64_t& workDone;           // bytes scanned so far (all tracks)
    std::uint64_t workTotal = 0;       // progress denominator
    NormalizeSettings settings;
    long mp3Watchdog = Mp3StreamReader::kDefaultWatchdog;
};

// Reads the "data" chunks of a 16-bit PCM file in pieces of 58,800 bytes,
// checking the stop event before each and posting 1224 after every 50th;
// any other WAVE it scans as scanSoundFilePeak does. Empty on failure (the
// producer's message posted as 1227, stop event set) or when stopped
// (nothing posted).
std::optional<PeakDecision> scanWavePeak(const std::filesystem::path& path, PeakScanJob& job);

// Decodes the file at its own rate and channel count and scans it in pieces
// of one second of decoded audio, posting 1224 after every 5th piece and at
// the end. Failures as the MP3 producer reports them (104, 105, 106, 108).
std::optional<PeakDecision> scanMp3Peak(const std::filesystem::path& path, PeakScanJob& job);

// Reads a FLAC, Ogg Vorbis, Opus or AIFF file as its producer does (same
// dither, so the peak is that of the samples the burn will scale) in pieces
// of one second, counting each as its length in CD audio bytes, posting 1224
// after every 5th piece and at the end. Failures as the producer reports
// them (104, 3020, 125, 3000, 3023, 3021).
std::optional<PeakDecision> scanSoundFilePeak(const std::filesystem::path& path, PeakScanJob& job);

// The scan of a file type. A type no producer reads fails with message 125
// and the path, before anything is written.
std::optional<PeakDecision> scanPeak(FileType type, const std::filesystem::path& path, PeakScanJob& job);

inline constexpr std::size_t kWaveScanPieceBytes = 58800;

} // namespace audio
