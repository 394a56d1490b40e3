// Prints how the album features keep up, and whether each target holds:
//   libsoxr resampling of 48,000 Hz stereo (with the dither) >= 200 x real
//   time on one core;
//   the loudness pre-pass (libebur128 with true peak) >= 150 x real time;
//   a FLAC+cue album burned to the image recorder within 1.3 x the time
//   libFLAC alone needs to decode its file.
// Usage: bench_album [--minutes M] [WORKDIR]   (default 60, a folder under /tmp)
#include <FLAC/stream_decoder.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/image_burn.h"
#include "common/verdicts.h"
#include "common/stopwatch.h"
#include "common/shell_command.h"
#include "audio/loudness.h"
#include "audio/soxr_resampler.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "device/driver_choice.h"
#include "device/pass_through_transport.h"
#include "driver/driver_factory.h"
#include "layout/cue_album.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"
#include "support/scsi_target_port.h"
#include "vdrive/virtual_drive.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

// Holds the outcome of every target checked below; each bench adds its figure to it, and main
// returns what finish() gives as the exit status.
bench::Verdicts verdicts;

// Music-like stereo samples: two tones and a little noise.
std::vector<std::int16_t> music(double rate, double seconds)
{
    // Frames are the duration times the rate, truncated: 5 s at 48,000 Hz is 240,000 frames,
    // stored as 480,000 interleaved left/right values.
    const auto frames = static_cast<std::size_t>(rate * seconds);
    std::vector<std::int16_t> out(frames * 2);
    // The noise state starts at 1 on every call, so each call with the same arguments yields the
    // same samples.
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // A linear congruential step; unsigned 32-bit arithmetic wraps modulo 2^32, so the product
        // never overflows.
        noise = noise * 1664525u + 1013904223u;
        // The top 16 bits scaled to [0, 1), centred and shrunk give n in [-0.025, 0.025); times
        // 6000 below, the noise adds at most 150 to either channel.
        const double n = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.05;
        // A 440 Hz tone on the left and 1013 Hz on the right; with a 9000 peak plus at most 150 of
        // noise, every value fits in int16.
        out[2 * i] = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 440 * t) + 6000 * n);
        out[2 * i + 1] = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 1013 * t) + 6000 * n);
    }
    return out;
}

// Best of three rounds, each with a fresh converter, so the figure is the fastest full pass from
// 48,000 Hz.
void benchSoxr()
{
    const double seconds = bench::sized(120.0, 5.0);
    const std::vector<std::int16_t> source = music(48000, seconds);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        audio::SoxrResampler converter;
        converter.init(48000, 1);
        std::vector<std::int16_t> out;
        // Room for the whole output at 44,100 Hz stereo plus slack, so the vector need not grow
        // while the clock runs.
        out.reserve(static_cast<std::size_t>(44100 * seconds * 2 + 100000));
        const auto start = Clock::now();
        // Chunks of 96,000 values are one second of 48,000 Hz stereo; min() shortens the last one
        // so subspan stays inside the source.
        for (std::size_t at = 0; at < source.size(); at += 96000)
            converter.convert(std::span(source).subspan(at, std::min<std::size_t>(96000, source.size() - at)), out);
        // finish() is called before the clock stops, so its work counts in the round's time.
        converter.finish(out);
        best = std::min(best, secondsSince(start));
    }
    // Seconds of audio per second of work: 120 s converted in 0.5 s gives 240, which meets the 200
    // target.
    verdicts.atLeast("soxr 48,000 Hz stereo, x real time", seconds / best, 200);
}

// Chunks of 88,200 values are one second of 44,100 Hz stereo; result() is taken inside the timing
// so the final computation counts, and its value is discarded.
void benchLoudness()
{
    const double seconds = bench::sized(120.0, 5.0);
    const std::vector<std::int16_t> source = music(44100, seconds);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        audio::LoudnessMeter meter;
        const auto start = Clock::now();
        for (std::size_t at = 0; at < source.size(); at += 88200)
            meter.add(std::span(source).subspan(at, std::min<std::size_t>(88200, source.size() - at)));
        (void)meter.result();
        best = std::min(best, secondsSince(start));
    }
    verdicts.atLeast("loudness pre-pass (EBU R 128, true peak), x real time", seconds / best, 150);
}

// An existing album.flac is reused; otherwise sox makes a tone track and a pink-noise track, mixes
// them, and flac encodes the mix. The || chain stops at the first failing command and the process
// exits with 2. The cue sheet is written anew on every call.
fs::path makeAlbum(const fs::path& dir, int minutes)
{
    const fs::path flac = dir / "album.flac";
    const fs::path cue = dir / "album.cue";
    if (!fs::exists(flac)) {
        const fs::path tones = dir / "tones.wav";
        const fs::path noise = dir / "noise.wav";
        const fs::path mix = dir / "album.wav";
        const std::string length = " synth " + std::to_string(minutes * 60);
        if (!bench::runCommand("sox -n -r 44100 -c 2 -b 16 '" + tones.string() + "'" + length + " sine 440 sine 1013 tremolo 3 40 2>/dev/null")
            || !bench::runCommand("sox -n -r 44100 -c 2 -b 16 '" + noise.string() + "'" + length + " pinknoise 2>/dev/null")
            || !bench::runCommand("sox -m -v 0.5 '" + tones.string() + "' -v 0.2 '" + noise.string() + "' '" + mix.string() + "' 2>/dev/null")
            || !bench::runCommand("flac -s -f -o '" + flac.string() + "' '" + mix.string() + "' 2>/dev/null")) {
            std::fprintf(stderr, "bench_album: sox and flac are needed to make the album\n");
            std::exit(2);
        }
        // The intermediate WAVE files are removed only once all four commands have succeeded.
        for (const fs::path& p : {tones, noise, mix})
            fs::remove(p);
    }
    // Tracks of 4:10 with a second of pre-gap audio each.
    std::ofstream sheet(cue);
    sheet << "TITLE \"Bench\"\nFILE \"album.flac\" WAVE\n";
    const int trackSeconds = 250;
    // Tracks start every 250 s, with at most 99: 60 minutes (3,600 s) gives tracks at 0, 250, …
    // 3,500 s, 15 in all.
    for (int n = 0; n * trackSeconds < minutes * 60 && n < 99; ++n) {
        char line[128];
        const int start = n * trackSeconds;
        std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n", n + 1);
        sheet << line;
        // Every track but the first has an INDEX 00 one second before its INDEX 01; track 2 gets
        // 04:09:00 and 04:10:00.
        if (n > 0) {
            std::snprintf(line, sizeof line, "    INDEX 00 %02d:%02d:00\n", (start - 1) / 60, (start - 1) % 60);
            sheet << line;
        }
        std::snprintf(line, sizeof line, "    INDEX 01 %02d:%02d:00\n", start / 60, start % 60);
        sheet << line;
    }
    return cue;
}

// Overwrites the vector with the current frame alone, resized to its block size, so decoding does
// its work without holding the whole album. The first two channels are interleaved and narrowed to
// 16 bits by a plain cast.
FLAC__StreamDecoderWriteStatus keepFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* context)
{
    auto& samples = *static_cast<std::vector<std::int16_t>*>(context);
    const unsigned n = frame->header.blocksize;
    samples.resize(std::size_t{n} * 2);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned c = 0; c < 2; ++c)
            samples[i * 2 + c] = static_cast<std::int16_t>(buffer[c][i]);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// The time covers creating, initialising, running and deleting the decoder; no status returned by
// libFLAC is checked.
double decodeAlone(const fs::path& file)
{
    std::vector<std::int16_t> samples;
    const auto start = Clock::now();
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_init_file(decoder, file.c_str(), keepFrame, nullptr, ignoreError, &samples);
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_delete(decoder);
    return secondsSince(start);
}

// Reads the cue sheet, inspecting each file it names, exits with 2 if it cannot be read, and loads
// its rows into a track model. The recorder's burn() then gets a prompter scripted to answer Yes
// and returns seconds, negative on failure.
double burnToImage(const fs::path& cue, const fs::path& images)
{
    bench::ImageRecorder recorder(images);
    const base::TextLookup& texts = recorder.texts();
    layout::TrackListModel tracks(texts);
    layout::CueAlbumResult album =
        layout::readCueAlbum(cue, texts, [&](const layout::AddRequest& r) { return layout::inspectFile(r, texts); });
    if (!album.ok()) {
        std::fprintf(stderr, "bench_album: %s\n", album.error.c_str());
        std::exit(2);
    }
    for (layout::TrackItem& row : album.rows)
        tracks.insertRow(std::move(row));
    base::ScriptedPrompter prompter({}, base::Answer::Yes);
    return recorder.burn(tracks, prompter);
}

// Each round pairs one decode with one burn and keeps the smallest time of each, over two rounds
// (one in a smoke run). A failed burn records a miss and skips the ratio.
void benchCueBurn(const fs::path& dir, int minutes)
{
    const fs::path cue = makeAlbum(dir, minutes);
    const fs::path images = dir / "images";
    fs::create_directories(images);
    decodeAlone(dir / "album.flac");  // into the page cache
    double alone = 1e9;
    double burn = 1e9;
    for (int round = 0; round < bench::sized(2, 1); ++round) {
        alone = std::min(alone, decodeAlone(dir / "album.flac"));
        const double b = burnToImage(cue, images);
        if (b < 0) {
            verdicts.miss();
            return;
        }
        burn = std::min(burn, b);
        // The written images are removed after each round, so the next burn starts with an empty
        // folder.
        for (const auto& entry : fs::directory_iterator(images))
            fs::remove(entry.path());
    }
    std::printf("  %d min album: libFLAC alone %.2f s, cue album burn to the image recorder %.2f s\n", minutes, alone,
                burn);
    // A decode of 10 s and a burn of 12 s give 1.2, within the 1.3 target.
    verdicts.atMost("cue album burn / libFLAC decoding alone", burn / alone, 1.3);
}

} // namespace

// "--minutes" takes the next argument as the length; any other argument becomes the work folder,
// the last one winning.
int main(int argc, char** argv)
{
    int minutes = bench::sized(60, 1);
    fs::path dir = fs::temp_directory_path() / "sonatrix-bench-album";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minutes" && i + 1 < argc)
            minutes = std::atoi(argv[++i]);
        else
            dir = a;
    }
    fs::create_directories(dir);
    benchSoxr();
    benchLoudness();
    benchCueBurn(dir, minutes);
    return verdicts.finish();
}
