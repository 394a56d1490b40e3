// A whole burn to the virtual image recorder against a plain copy.
//
//   bench_image_recorder [--minutes M] [--runs N]
//
// Burns a WAVE layout of M minutes (default 74) with `sonatrix-cli burn`
// through Sonatrix's ASPI manager to an image recorder at emulated speed 0,
// and copies the same audio bytes into one file followed by fdatasync. The
// best of N runs (default 3) of each is compared: the burn should take at
// most 1.5 times the copy.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/stopwatch.h"
#include "common/wave_header.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

// Bytes per second of audio; one track holds kTrackSeconds × 176400 = 65,268,000 data bytes.
constexpr std::uint32_t kBytesPerSecond = 176400;
constexpr int kTrackSeconds = 370;

// Tracks of kTrackSeconds seconds of a changing pattern (not silence).
std::vector<fs::path> makeLayout(const fs::path& dir, int minutes)
{
    std::vector<fs::path> files;
    // Rounds up: 74 minutes is 4440 s, and (4440 + 369) / 370 gives 12 tracks; one minute still
    // gives one full 370-second track.
    const int count = (minutes * 60 + kTrackSeconds - 1) / kTrackSeconds;
    const std::uint32_t dataBytes = kTrackSeconds * kBytesPerSecond;
    for (int t = 0; t < count; ++t) {
        fs::path file = dir / ("track" + std::to_string(t + 1) + ".wav");
        files.push_back(file);
        // A file of the expected size from an earlier run is kept, so only the first run pays for
        // writing it; the size check expects a 44-byte header, the same as the lseek in
        // copySeconds.
        if (fs::exists(file) && fs::file_size(file) == dataBytes + 44u)
            continue;
        std::ofstream out(file, std::ios::binary);
        auto header = bench::cdWaveHeader(dataBytes);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        std::vector<char> second(kBytesPerSecond);
        for (int s = 0; s < kTrackSeconds; ++s) {
            // The byte value changes with its place in the second, with the second and with the
            // track.
            for (std::size_t i = 0; i < second.size(); ++i)
                second[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(s) * 13 + static_cast<std::size_t>(t)) & 0xFF);
            out.write(second.data(), static_cast<std::streamsize>(second.size()));
        }
    }
    return files;
}

bool runCli(const fs::path& configDir, const std::vector<fs::path>& files)
{
    std::vector<std::string> args{SONATRIX_CLI_PATH, "--config-dir", configDir.string(), "burn", "--yes",
                                  "--no-normalize"};
    for (const auto& f : files)
        args.push_back(f.string());
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The child's output goes to /dev/null so the burn does not mix into the report; exit
        // codes 126 and 127 separate a failed redirect from a failed exec.
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // True only when the child exited normally with status 0; a signal or a nonzero exit counts as
    // a failed burn.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double burnSeconds(const fs::path& dir, const std::vector<fs::path>& files)
{
    const fs::path config = dir / "config";
    // The configuration folder is rebuilt before each run, so every burn starts from the same two
    // ini files.
    fs::remove_all(config);
    fs::create_directories(config);
    std::ofstream(config / "vdrive.ini") << "[Image Recorder]\nmedium = cd-r\nimage_recorder = yes\nspeed = 0\n";
    std::ofstream(config / "sntx_setting.ini") << "[Misc]\nUseASPIManager=1\n";
    // Timing starts after the ini files are written and covers the whole child process, start-up
    // included.
    const auto start = Clock::now();
    if (!runCli(config, files))
        return -1;
    return secondsSince(start);
}

// The audio bytes of every file, after their 44-byte headers, into one file, synced.
double copySeconds(const fs::path& dir, const std::vector<fs::path>& files)
{
    const fs::path target = dir / "copy.bin";
    fs::remove(target);
    const auto start = Clock::now();
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buffer(25 * 2352);
    bool ok = out >= 0;
    for (const auto& f : files) {
        const int in = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        // Skipping the 44-byte header copies only the audio bytes; once ok is false, the remaining
        // files are opened and closed but not read.
        ok = ok && in >= 0 && ::lseek(in, 44, SEEK_SET) == 44;
        ssize_t n = 0;
        while (ok && (n = ::read(in, buffer.data(), buffer.size())) > 0)
            ok = ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
        if (in >= 0)
            ::close(in);
    }
    // fdatasync puts the flush to disk inside the copy's time; short-circuiting skips it when the
    // target never opened.
    ok = ok && ::fdatasync(out) == 0;
    if (out >= 0)
        ::close(out);
    fs::remove(target);
    return ok ? secondsSince(start) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    int minutes = bench::sized(74, 1);
    int runs = bench::sized(3, 1);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minutes" && i + 1 < argc)
            minutes = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    const fs::path dir = fs::temp_directory_path() / "sonatrix-bench-image-recorder";
    fs::create_directories(dir);
    const auto files = makeLayout(dir, minutes);
    std::printf("layout: %zu WAVE tracks, %d minutes\n", files.size(), minutes);
    // Starting at 1e9 lets the first run's times replace these values.
    double burn = 1e9;
    double copy = 1e9;
    for (int r = 0; r < runs; ++r) {
        const double b = burnSeconds(dir, files);
        const double c = copySeconds(dir, files);
        if (b < 0 || c < 0) {
            std::printf("FAILED (%s)\n", b < 0 ? "the burn" : "the copy");
            // Exit status 1 only for a failed burn or copy; the ratio is printed but not checked.
            return 1;
        }
        std::printf("run %d: burn %.3f s, copy + fdatasync %.3f s\n", r + 1, b, c);
        burn = std::min(burn, b);
        copy = std::min(copy, c);
    }
    // The WAVE tracks stay in the folder, for the next run to reuse.
    fs::remove_all(dir / "config");
    std::printf("image recorder burn / plain copy: %.2f (target at most 1.50)\n", burn / copy);
    return 0;
}
