// Prints the throughput of the audio path and whether each target holds:
//   MP3 inspection ≥ 500 MB/s of file data from the page cache;
//   MP3 producer ≥ 90 % of libmpg123 decoding the same file alone;
//   resampler, 48,000 Hz stereo ≥ 2,000 × real time;
//   WAVE producer and WAVE peak scan ≥ 1 GB/s from the page cache.
// Usage: bench_audio [WORKDIR]   (default: a folder under /tmp)
#include <mpg123.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/null_sink.h"
#include "common/verdicts.h"
#include "common/stopwatch.h"
#include "common/shell_command.h"
#include "audio/mp3_info.h"
#include "audio/peak_scan.h"
#include "audio/producers.h"
#include "audio/resampler.h"
#include "common/wave_header.h"

namespace {

using bench::Clock;
using bench::secondsSince;
namespace fs = std::filesystem;
using bench::NullSink;

// Holds the outcome of every target below; main returns finish() as the exit status.
bench::Verdicts verdicts;

// An MP3 of `minutes` minutes: one minute encoded by lame, repeated.
fs::path makeMp3(const fs::path& dir, const std::string& name, int rate, int minutes)
{
    // One minute is encoded once and its bytes repeated to make the long file.
    const fs::path one = dir / (name + "-1.mp3");
    const fs::path out = dir / (name + ".mp3");
    // An existing file is reused whatever its length.
    if (fs::exists(out))
        return out;
    const std::string wav = (dir / (name + ".wav")).string();
    if (!bench::runCommand("sox -n -r " + std::to_string(rate) + " -c 2 -b 16 '" + wav
             + "' synth 60 sine 440 sine 1013 vol 0.6 2>/dev/null")
        || !bench::runCommand("lame --quiet -t -b 160 '" + wav + "' '" + one.string() + "'")) {
        std::fprintf(stderr, "bench_audio: sox and lame are needed to make the MP3 files\n");
        std::exit(2);
    }
    // Reads the whole one-minute MP3 and writes it `minutes` times back to back, so the long file
    // is that encoding's frames repeated, with no second encoding.
    std::ifstream in(one, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream o(out, std::ios::binary);
    for (int i = 0; i < minutes; ++i)
        o << bytes;
    fs::remove(wav);
    return out;
}

// CD audio is 176,400 bytes per second (44,100 frames × 2 channels × 2 bytes): 600 s is
// 105,840,000 data bytes. An existing file is kept only if its size is that plus the 44-byte
// header.
fs::path makeWave(const fs::path& dir, std::uint32_t seconds)
{
    const fs::path out = dir / "long.wav";
    const std::uint32_t data = seconds * 176400;
    if (fs::exists(out) && fs::file_size(out) == data + 44u)
        return out;
    const auto h = bench::cdWaveHeader(data);
    std::ofstream o(out, std::ios::binary);
    o.write(reinterpret_cast<const char*>(h.data()), 44);
    std::vector<std::int16_t> second(88200);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<std::int16_t>((i * 7919) % 40000 - 20000);
    for (std::uint32_t s = 0; s < seconds; ++s)
        o.write(reinterpret_cast<const char*>(second.data()), 176400);
    return out;
}

// Reads the file through once in 1 MiB pieces and discards the data, so later timings read from
// the page cache; the gcount() test also accepts the final short read.
void readOnce(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    }
}

// Ten inspections of the same file; the rate is bytes read per second: a 12 MB file inspected ten
// times in 0.2 s is 600 MB/s, meeting 500.
void benchInspection(const fs::path& mp3)
{
    readOnce(mp3);
    const base::TextLookup texts;
    const double size = static_cast<double>(fs::file_size(mp3));
    const int rounds = 10;
    const auto start = Clock::now();
    long frames = 0;
    for (int i = 0; i < rounds; ++i)
        frames += audio::GetMp3Info(mp3, texts).info.frames;
    const double t = secondsSince(start);
    std::printf("  inspected %ld frames per round\n", frames / rounds);
    verdicts.atLeast("MP3 inspection (MB/s of file data)", size * rounds / t / 1e6, 500, "MB/s");
}

// libmpg123 alone: its own reader, native format, no resampling.
double decodeAlone(const fs::path& mp3, std::uint64_t& bytes)
{
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET, 0);
    mpg123_open(mh, mp3.c_str());
    std::vector<unsigned char> buf(1 << 16);
    std::size_t done = 0;
    bytes = 0;
    const auto start = Clock::now();
    for (;;) {
        const int ret = mpg123_read(mh, buf.data(), buf.size(), &done);
        bytes += done;
        done = 0;
        if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT)
            break;
    }
    const double t = secondsSince(start);
    mpg123_close(mh);
    mpg123_delete(mh);
    return t;
}

// Each round times libmpg123 alone and then the producer, keeping the best of each, so both face
// the same conditions. The producer runs with gain on at 1.2.
void benchMp3Producer(const fs::path& mp3, int rate, const char* label)
{
    readOnce(mp3);
    std::uint64_t decoded = 0;
    double alone = 1e9;
    double producer = 1e9;
    std::uint64_t emitted = 0;
    for (int round = 0; round < 3; ++round) { // side by side, best of three each
        alone = std::min(alone, decodeAlone(mp3, decoded));
        NullSink sink;
        base::NullNotifier notifier;
        const base::TextLookup texts;
        audio::ProducerOptions options;
        options.gain = {true, 1.2};
        const auto start = Clock::now();
        audio::produceMp3Track(mp3, sink, {notifier, texts}, options);
        producer = std::min(producer, secondsSince(start));
        emitted = sink.bytes;
    }
    // Four bytes per frame: 105,840,000 decoded bytes at 44,100 Hz make 600 s.
    const double audioSeconds = static_cast<double>(decoded) / (rate * 4.0);
    std::printf("  %s: %.0f s of audio; libmpg123 alone %.3f s (%.0f x real time), producer %.3f s (%.0f x real "
                "time, %.0f s of blocks)\n",
                label, audioSeconds, alone, audioSeconds / alone, producer, audioSeconds / producer,
                static_cast<double>(emitted) / 176400);
    const std::string what = std::string("MP3 producer / libmpg123 alone, ") + label;
    // As a percentage of the time alone: 2.0 s alone and 2.1 s for the producer give 95.2 %,
    // meeting 90.
    verdicts.atLeast(what.c_str(), 100.0 * alone / producer, 90, "%");
}

void benchResampler()
{
    // Set up for 48,000 → 44,100 Hz on two channels; the same one-second input is converted once
    // per emulated second.
    audio::Resampler r;
    r.Initialise(44100.0 / 48000.0, 2, 1.0);
    std::vector<std::int16_t> in(48000 * 2);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::int16_t>((i * 31) % 50000 - 25000);
    std::vector<std::int16_t> out(44100 * 2);
    const int seconds = bench::sized(600, 2);
    const auto start = Clock::now();
    long total = 0;
    for (int s = 0; s < seconds; ++s) {
        // Reset on every pass, since Convert() takes the frame count by reference.
        long frames = 48000;
        total += r.Convert(frames, 44100, in, out);
    }
    const double t = secondsSince(start);
    // Printing one output value and the total keeps the conversions' results in use.
    std::printf("  %ld frames out, checksum %d\n", total, out[1234]);
    verdicts.atLeast("resampler 48,000 Hz stereo (x real time)", seconds / t, 2000, "x");
}

// Times the WAVE producer without and then with gain, best of three each, then the peak scan, each
// against the 1,000 MB/s (1 GB/s) target.
void benchWave(const fs::path& wav)
{
    readOnce(wav);
    const double size = static_cast<double>(fs::file_size(wav));
    const base::TextLookup texts;
    base::NullNotifier notifier;
    for (bool gain : {false, true}) {
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            NullSink sink;
            audio::ProducerOptions options;
            options.gain = {gain, 1.2};
            const auto start = Clock::now();
            audio::produceWaveTrack(wav, sink, {notifier, texts}, options);
            best = std::min(best, secondsSince(start));
        }
        // size / best / 1e9 × 1000 is the same as MB/s: 105.8 MB in 0.1 s is 1,058 MB/s.
        verdicts.atLeast(gain ? "WAVE producer with gain" : "WAVE producer", size / best / 1e9 * 1000, 1000,
                "MB/s");
    }
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        // A fresh stop event and progress counter each round, so no round starts stopped.
        base::ManualResetEvent stop;
        std::uint64_t done = 0;
        audio::PeakScanJob job{notifier, texts, stop, done, 1, {}, audio::Mp3StreamReader::kDefaultWatchdog};
        const auto start = Clock::now();
        audio::scanWavePeak(wav, job);
        best = std::min(best, secondsSince(start));
    }
    verdicts.atLeast("WAVE peak scan", size / best / 1e6, 1000, "MB/s");
}

} // namespace

int main(int argc, char** argv)
{
    // The work folder is the first argument if given; generated files there are reused by later
    // runs.
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "sonatrix-bench-audio";
    fs::create_directories(dir);
    const fs::path mp3 = makeMp3(dir, "cd44", 44100, bench::sized(10, 1));
    // A 48,000 Hz MP3, so the producer also has to resample.
    const fs::path mp3at48 = makeMp3(dir, "dat48", 48000, bench::sized(3, 1));
    const fs::path wav = makeWave(dir, bench::sized(600, 5)); // 10 minutes, 106 MB

    benchInspection(mp3);
    benchMp3Producer(mp3, 44100, "44,100 Hz");
    benchMp3Producer(mp3at48, 48000, "48,000 Hz (resampled)");
    benchResampler();
    benchWave(wav);
    return verdicts.finish();
}
