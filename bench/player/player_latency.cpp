// Prints the mini player's latencies and CPU use and whether each target holds:
//   playback start (Play to the first buffer written to the output) of a
//   320 kbit/s MP3 from the page cache ≤ 150 ms;
//   a seek to the middle of a 74-minute WAVE (release of the slider to the
//   first buffer written) ≤ 150 ms;
//   the CPU the player spends per second of audio < 2 % of one core.
// Usage: bench_player [WORKDIR]   (default: a folder under /tmp)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/verdicts.h"
#include "common/shell_command.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "common/wave_header.h"
#include "layout/file_inspection.h"
#include "player/player_controller.h"
#include "player/player_messages.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Bytes per second of audio, used for the WAVE size and to turn written bytes into seconds of
// audio in the CPU test; 74 minutes is 74 × 60 × 176400 = 783,216,000 bytes, which still fits the
// uint32_t in makeLongWave.
constexpr std::uint64_t kSecond = 176400;

// Shared by main's three measurements; finish gives the value main returns as the exit status.
bench::Verdicts verdicts;

// An output that notes when the first buffer arrives and either reports
// every buffer played at once or keeps them all.
class BenchOutput final : public player::WaveOut {
public:
    explicit BenchOutput(bool instant) : instant_(instant) {}
    bool open(base::Notifier& completions) override
    {
        completions_ = &completions;
        return true;
    }
    void close() override { completions_ = nullptr; }
    bool isOpen() const override { return completions_ != nullptr; }
    player::WaveOutError lastError() const override { return player::WaveOutError::None; }
    void write(const player::WaveBuffer& buffer) override
    {
        // Only the first buffer after a reset is timestamped, here in write, so the latency does
        // not include the time the pump takes to notice it.
        if (!firstWrite)
            firstWrite = Clock::now();
        bytes += buffer.bytes.size();
        // When not instant, no completion is posted, so the player never learns that a buffer has
        // played; the latency tests wait only for the first write.
        if (!instant_)
            return;
        base::Message done;
        done.id = player::kMsgBufferDone;
        done.wParam = buffer.number;
        done.lParam = static_cast<std::int64_t>(buffer.playback);
        // Completing each buffer at once lets the controller refill without waiting for real time,
        // so the CPU test plays the whole file quickly.
        completions_->post(std::move(done));
    }
    void pause() override {}
    void reset() override { firstWrite.reset(); }
    std::optional<std::uint64_t> position() override { return 0; }
    player::VolumeRange volumeRange() const override { return {}; }
    int volume() const override { return 0; }
    void setVolume(int) override {}

    std::optional<Clock::time_point> firstWrite;
    std::uint64_t bytes = 0;

private:
    bool instant_;
    base::Notifier* completions_ = nullptr;
};

class Rows final : public player::PlayerList {
public:
    std::size_t rowCount() const override { return items.size(); }
    const layout::TrackItem& item(std::size_t row) const override { return items.at(row); }
    // Always row 0: the list holds only the one inspected file.
    std::optional<std::size_t> selectedRow() const override { return 0; }
    void select(std::size_t) override {}
    void setExactLength(std::size_t, std::uint32_t) override {}
    std::vector<layout::TrackItem> items;
};

// One player on one file, driven like the window drives it.
struct Player {
    // Members are built in declaration order, so texts, prompter, messages and output exist before
    // the body makes the controller that refers to them.
    Player(const fs::path& file, bool instant) : output(instant)
    {
        const auto inspected = layout::inspectFile({file.string()}, texts);
        if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
            std::fprintf(stderr, "bench_player: %s\n", inspected.error.c_str());
            std::exit(2);
        }
        rows.items.push_back(inspected.item);
        player::PlayerController::Services services{texts, prompter, messages};
        // Stopping at the list end ends playback after the single track, so the CPU loop in main
        // sees playing become false.
        services.atListEnd = player::AtListEnd::Stop;
        controller = std::make_unique<player::PlayerController>(output, services);
        controller->setList(player::ListKind::TrackList, &rows);
    }
    ~Player()
    {
        // This runs while the message queue and output still exist; controller is declared last,
        // so it is the first member destroyed.
        controller->stop();
        pumpUntil([&] { return !controller->workersRunning(); });
    }
    void pumpUntil(const std::function<bool()>& done)
    {
        // No time limit: the loop dispatches in 1 ms slices until the predicate holds, and it
        // never returns if the predicate never holds.
        while (!done())
            messages.dispatch([&](const base::Message& m) { controller->handle(m); }, std::chrono::milliseconds(1));
    }
    // Milliseconds from the action to the first buffer written.
    double timeToFirstBuffer(const std::function<void()>& action)
    {
        // Stopping and draining first keeps a buffer from the previous round from counting as this
        // round's first write.
        controller->stop();
        pumpUntil([&] { return !controller->workersRunning(); });
        output.firstWrite.reset();
        const Clock::time_point start = Clock::now();
        action();
        pumpUntil([&] { return output.firstWrite.has_value(); });
        return std::chrono::duration<double, std::milli>(*output.firstWrite - start).count();
    }

    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    base::MessageQueue messages;
    BenchOutput output;
    Rows rows;
    std::unique_ptr<player::PlayerController> controller;
};

// values must not be empty.
double worst(std::vector<double> values)
{
    return *std::max_element(values.begin(), values.end());
}

// values must not be empty; with an even count the upper middle is taken, so two rounds give index
// 1, the larger value, and 15 rounds give index 7.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// RUSAGE_SELF counts the user and system time of all the process's threads, so the player's
// workers are included.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

fs::path makeMp3(const fs::path& dir)
{
    const int seconds = bench::sized(300, 10);
    const fs::path out = dir / ("player-320k-" + std::to_string(seconds) + "s.mp3");
    // A file of the same length from an earlier run is reused; the length is in the name, so a
    // smoke run and a full run do not share a file.
    if (fs::exists(out))
        return out;
    const std::string wav = (dir / "player-320k.wav").string();
    // sox synthesises the tones into a temporary WAVE, which lame then encodes at 320 kbit/s; exit
    // status 2 if either step fails.
    if (!bench::runCommand("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(seconds) + " sine 300-3000 sine 1013 vol 0.6 2>/dev/null")
        || !bench::runCommand("lame --quiet -b 320 '" + wav + "' '" + out.string() + "'")) {
        std::fprintf(stderr, "bench_player: sox and lame are needed to make the MP3 file\n");
        std::exit(2);
    }
    fs::remove(wav);
    return out;
}

// A 74-minute WAVE file whose samples are a hole in the file: reading it
// costs no disk, as from the page cache.
// The long WAVE's minutes: 74, or one in a smoke run.
int waveMinutes()
{
    return bench::sized(74, 1);
}

fs::path makeLongWave(const fs::path& dir)
{
    const fs::path out = dir / ("player-" + std::to_string(waveMinutes()) + "min.wav");
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(waveMinutes()) * 60u * kSecond;
    const auto header = bench::cdWaveHeader(dataBytes);
    {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    // Extending the file past its header leaves the samples as a hole that reads back as zeros;
    // unlike the MP3, the file is rewritten on every run.
    fs::resize_file(out, header.size() + dataBytes);
    return out;
}

void warmPageCache(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // Reads to the end and discards the data; the gcount test keeps a final partial chunk in the
    // loop, and the next read, with nothing left, ends it.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "sonatrix-bench-player";
    fs::create_directories(dir);
    const fs::path mp3 = makeMp3(dir);
    const fs::path wave = makeLongWave(dir);
    // Only the MP3 is warmed, because the WAVE's samples are a hole.
    warmPageCache(mp3);
    const int kRounds = bench::sized(15, 2);

    {
        Player player(mp3, false);
        std::vector<double> starts;
        // 15 rounds, or 2 in a smoke run, each timing play on a player that was stopped and
        // drained first.
        for (int i = 0; i < kRounds; ++i)
            starts.push_back(player.timeToFirstBuffer([&] { player.controller->play(); }));
        std::printf("playback start, 320 kbit/s MP3: median %.2f ms, worst %.2f ms\n", median(starts), worst(starts));
        verdicts.atMost("playback start (worst of 15)", worst(starts), 150, "ms");
    }
    {
        Player player(wave, false);
        std::vector<double> seeks;
        // waveMinutes() * 30 is half the length in seconds: 2220 for 74 minutes, the 37:00 printed
        // below.
        for (int i = 0; i < kRounds; ++i)
            seeks.push_back(player.timeToFirstBuffer([&] { player.controller->moveSlider(waveMinutes() * 30, false); }));
        std::printf("seek to 37:00 of a 74-minute WAVE: median %.2f ms, worst %.2f ms\n", median(seeks), worst(seeks));
        verdicts.atMost("seek to the middle (worst of 15)", worst(seeks), 150, "ms");
    }
    for (const fs::path& file : {mp3, wave}) {
        // Instant output, so the file plays out at the speed of the pipeline rather than in real
        // time.
        Player player(file, true);
        const double cpuBefore = cpuSeconds();
        const Clock::time_point start = Clock::now();
        player.controller->play();
        // Waits for the end of the track and for the workers to finish, so their CPU time falls
        // inside the measurement.
        player.pumpUntil([&] { return !player.controller->view().playing && !player.controller->workersRunning(); });
        const double cpu = cpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double audioSeconds = double(player.output.bytes) / double(kSecond);
        // For example, 1.5 s of CPU over 300 s of audio gives 0.5 %.
        const double percent = cpu / audioSeconds * 100.0;
        std::printf("%s: %.0f s of audio played out in %.2f s, %.3f s of CPU\n", file.filename().c_str(), audioSeconds,
                    wall, cpu);
        verdicts.below(file.extension() == ".mp3" ? "CPU per second of audio, 320 kbit/s MP3" : "CPU per second of audio, WAVE",
                       percent, 2, "%");
    }
    return verdicts.finish();
}
