// Prints how fast a 24-bit/96 kHz WAVE goes through Sonatrix, and whether
// the target holds:
//   burned to the image recorder (a real write at emulated speed 0, the
//   whole session from the action to the end) at >= 300 x real time.
// The producer alone (decoding, dither, rate conversion into a sink that
// keeps nothing) is printed beside it, without a target.
// Usage: bench_wave [--seconds S] [WORKDIR]   (default 300, a folder under /tmp)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/null_sink.h"
#include "common/image_burn.h"
#include "common/verdicts.h"
#include "common/stopwatch.h"
#include "audio/producers.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "device/driver_choice.h"
#include "device/pass_through_transport.h"
#include "driver/driver_factory.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"
#include "support/scsi_target_port.h"
#include "vdrive/virtual_drive.h"

namespace {

namespace fs = std::filesystem;
using bench::NullSink;
using bench::Clock;
using bench::secondsSince;

constexpr std::uint32_t kRate = 96000;
constexpr int kChannels = 2;
constexpr int kBytesPerSample = 3;

bench::Verdicts verdicts;

void putLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Music-like 24-bit audio: two tones with a tremolo under a little noise,
// so that every bit is used and the dither has real work.
fs::path makeWave(const fs::path& dir, int seconds)
{
    const fs::path out = dir / ("hires-" + std::to_string(seconds) + "s.wav");
    const std::uint64_t frames = std::uint64_t{kRate} * static_cast<std::uint64_t>(seconds);
    const std::uint64_t dataBytes = frames * kChannels * kBytesPerSample;
    if (fs::exists(out) && fs::file_size(out) == dataBytes + 44)
        return out;
    std::string header = "RIFF";
    putLe(header, static_cast<std::uint32_t>(36 + dataBytes), 4);
    header += "WAVEfmt ";
    putLe(header, 16, 4);
    putLe(header, 1, 2);
    putLe(header, kChannels, 2);
    putLe(header, kRate, 4);
    putLe(header, kRate * kChannels * kBytesPerSample, 4);
    putLe(header, kChannels * kBytesPerSample, 2);
    putLe(header, 8 * kBytesPerSample, 2);
    header += "data";
    putLe(header, static_cast<std::uint32_t>(dataBytes), 4);
    std::ofstream file(out, std::ios::binary);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::uint32_t noise = 1;
    std::string second;
    for (std::uint64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const double tremolo = 0.75 + 0.25 * std::sin(2 * M_PI * 3 * t);
        for (int c = 0; c < kChannels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.02;
            const double v = tremolo * (0.4 * std::sin(2 * M_PI * (440.0 + 3 * c) * t) + 0.2 * std::sin(2 * M_PI * 1013.0 * t)) + n;
            putLe(second, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 8388607.0))), 3);
        }
        if (second.size() >= 1 << 20) {
            file.write(second.data(), static_cast<std::streamsize>(second.size()));
            second.clear();
        }
    }
    file.write(second.data(), static_cast<std::streamsize>(second.size()));
    if (!file) {
        std::fprintf(stderr, "bench_wave: cannot write %s\n", out.c_str());
        std::exit(2);
    }
    return out;
}

void benchProducer(const fs::path& wave, int seconds)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        NullSink sink;
        base::NullNotifier notifier;
        const base::TextLookup texts;
        const auto start = Clock::now();
        if (!audio::produceTrack(audio::FileType::Wave, wave, sink, {notifier, texts}, {})) {
            std::printf("producer FAILED\n");
            verdicts.miss();
            return;
        }
        best = std::min(best, secondsSince(start));
    }
    std::printf("  producer alone: %d s of audio in %.3f s\n", seconds, best);
    std::printf("%-52s %7.1f  (no target)\n", "24-bit/96 kHz WAVE producer, x real time", seconds / best);
}

// Burns the file as one disc to the virtual image recorder; the wall time
// from the action to the end.
double burnToImage(const fs::path& wave, const fs::path& images)
{
    bench::ImageRecorder recorder(images);
    layout::TrackListModel tracks(recorder.texts());
    layout::AddRequest request;
    request.path = wave.string();
    request.checked = true;
    layout::InspectionResult inspected = layout::inspectFile(request, recorder.texts());
    if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
        std::fprintf(stderr, "bench_wave: %s\n", inspected.error.c_str());
        std::exit(2);
    }
    tracks.insertRow(std::move(inspected.item));
    // No to removing the tracks that are converted while burning, Yes to the rest.
    base::ScriptedPrompter prompter({base::Answer::No}, base::Answer::Yes);
    return recorder.burn(tracks, prompter);
}

void benchBurn(const fs::path& wave, const fs::path& dir, int seconds)
{
    const fs::path images = dir / "images";
    double best = 1e9;
    for (int round = 0; round < 2; ++round) {
        fs::remove_all(images);
        fs::create_directories(images);
        const double b = burnToImage(wave, images);
        if (b < 0) {
            verdicts.miss();
            return;
        }
        best = std::min(best, b);
    }
    fs::remove_all(images);
    std::printf("  burn to the image recorder: %d s of audio in %.3f s\n", seconds, best);
    verdicts.atLeast("24-bit/96 kHz WAVE burn to the image recorder, x real time", seconds / best, 300);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = bench::sized(300, 5);
    fs::path dir = fs::temp_directory_path() / "sonatrix-bench-wave";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else
            dir = a;
    }
    fs::create_directories(dir);
    const fs::path wave = makeWave(dir, seconds);
    benchProducer(wave, seconds);
    benchBurn(wave, dir, seconds);
    return verdicts.finish();
}
