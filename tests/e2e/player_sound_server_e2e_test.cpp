// The mini player through a real sound server: the test starts PulseAudio
// (or PipeWire's pulse server, whichever provides the pulseaudio command) in
// a private runtime directory with a null sink, plays noise files through
// the QAudioSink output, records the sink's monitor with parec and compares
// the recording with the noise it made.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "layout/file_inspection.h"
#include "player/player_controller.h"
#include "qtaudio/qt_wave_out.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using namespace std::chrono_literals;

char appName[] = "test_e2e";
char* appArgv[] = {appName, nullptr};
int appArgc = 1;

bool haveCommand(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A program started with its arguments, its output going to a file; it is
// stopped and reaped with the object.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::filesystem::path& output)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running()
    {
        return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Changes in a folder (a file created or written), as inotify reports
// them: the test waits on these instead of polling.
class FolderEvents {
public:
    explicit FolderEvents(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE);
    }
    ~FolderEvents()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // Checks the condition at once and after each change, until it holds or
    // the time is up.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || fd_ < 0)
                return false;
            pollfd changes{fd_, POLLIN, 0};
            if (::poll(&changes, 1, static_cast<int>(left.count())) > 0) {
                char events[4096];
                while (::read(fd_, events, sizeof events) > 0) {
                }
            }
        }
        return true;
    }

private:
    int fd_;
};

// A PulseAudio server of the test's own, reached only through
// PULSE_SERVER, with the null sink "sonatrix_test" as its default sink. The
// sink never rewinds: a rewind mixes a new stream's first milliseconds into
// audio the monitor has already handed to the recorder, so the recording
// would show them as silence.
class SoundServer {
public:
    explicit SoundServer(const std::filesystem::path& dir) : dir_(dir)
    {
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::create_directories(dir / "home");
        ::chmod((dir / "runtime").c_str(), 0700);
        const std::string socket = (dir / "native").string();
        testsupport::writeFile(dir / "server.pa",
                               "load-module module-null-sink sink_name=sonatrix_test rate=44100 channels=2 norewinds=1\n"
                               "set-default-sink sonatrix_test\n"
                               "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket + "\n");
        ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        FolderEvents events(dir);
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"pulseaudio", "-n", "-F", (dir / "server.pa").string(), "--daemonize=no",
                                     "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                                     "--log-target=stderr"},
            dir / "server.log");
        // The socket appears when the protocol module is loaded; a client
        // that connects then is answered once the server has started.
        ready_ = events.waitUntil([&] { return std::filesystem::exists(socket); }, 10s)
            && std::system("pactl info >/dev/null 2>&1") == 0;
    }

    bool ready() const { return ready_; }
    std::string log() const { return testsupport::readFile(dir_ / "server.log"); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Child> server_;
    bool ready_ = false;
};

// Noise from a seed: a recording matches it at one offset only, and any
// change of speed, lost or repeated sample breaks the match.
std::vector<std::int16_t> noise(std::size_t frames, std::uint32_t seed)
{
    std::vector<std::int16_t> samples(frames * 2);
    std::uint32_t state = seed;
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) - 32768) / 4;
    }
    return samples;
}

void writeNoiseFile(const std::filesystem::path& path, const std::vector<std::int16_t>& samples)
{
    const testsupport::WaveSpec spec{44100, 2, 16, 0};
    testsupport::writeFile(path, testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody(spec))
                                                       + testsupport::chunk("data", std::string(reinterpret_cast<const char*>(samples.data()),
                                                                                                samples.size() * 2))));
}

std::vector<std::int16_t> readSamples(const std::filesystem::path& path)
{
    const std::string bytes = testsupport::readFile(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double correlation(const std::int16_t* a, const std::int16_t* b, std::size_t count)
{
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

constexpr std::size_t kValuesPerSecond = 44100 * 2;
// The recording is compared with the source 10 ms at a time: a dropout of
// the output shifts everything after it and breaks the match there.
constexpr std::size_t kChunkValues = kValuesPerSecond / 100;
constexpr std::size_t kProbeValues = 512;

// The source as the sink's monitor recorded it.
class Recording {
public:
    explicit Recording(std::vector<std::int16_t> values) : values_(std::move(values)) {}
    std::size_t size() const { return values_.size(); }

    // Where source[offset …] begins in the recording, searched from `from` on.
    std::optional<std::size_t> find(const std::vector<std::int16_t>& source, std::size_t offset, std::size_t from) const
    {
        const std::int16_t* probe = source.data() + offset;
        for (std::size_t at = from; at + kChunkValues <= values_.size(); at += 2)
            if (correlation(values_.data() + at, probe, kProbeValues) > 0.9
                && correlation(values_.data() + at, probe, kChunkValues) > 0.99)
                return at;
        return std::nullopt;
    }
    // How many values from `at` on follow source[offset …] without a gap,
    // counted in whole chunks (the source's last piece counts whole).
    std::size_t unbroken(std::size_t at, const std::vector<std::int16_t>& source, std::size_t offset) const
    {
        std::size_t length = 0;
        while (offset + length < source.size()) {
            const std::size_t count = std::min(kChunkValues, source.size() - offset - length);
            if (at + length + count > values_.size()
                || correlation(values_.data() + at + length, source.data() + offset + length, count) <= 0.99)
                break;
            length += count;
        }
        return length;
    }
    bool matches(std::size_t at, const std::vector<std::int16_t>& source, std::size_t offset, std::size_t count) const
    {
        return at + count <= values_.size() && offset + count <= source.size()
            && correlation(values_.data() + at, source.data() + offset, count) > 0.9;
    }

private:
    std::vector<std::int16_t> values_;
};

class Rows final : public player::PlayerList {
public:
    std::size_t rowCount() const override { return items.size(); }
    const layout::TrackItem& item(std::size_t row) const override { return items.at(row); }
    std::optional<std::size_t> selectedRow() const override { return selected; }
    void select(std::size_t row) override { selected = row; }
    void setExactLength(std::size_t, std::uint32_t) override {}
    std::vector<layout::TrackItem> items;
    std::optional<std::size_t> selected = 0;
};

// What the window shows, and every position it showed for each title.
class Window final : public base::ViewObserver<player::PlayerView> {
public:
    void viewChanged(const player::PlayerView& view) override
    {
        last = view;
        if (view.playing)
            positions[view.title].push_back(view.sliderPosition);
    }
    void closeView(bool) override {}
    player::PlayerView last;
    std::map<std::string, std::vector<int>> positions;
};

// The player through a real sound server: a seek lands where the slider
// was released, the rest of the track plays unbroken at its pitch, and the
// next track follows and plays whole.
TEST(PlayerSoundServer, SeeksThenPlaysUnbrokenAndGoesOnWithTheNextTrack)
{
    for (const char* tool : {"pulseaudio", "pactl", "parec"})
        if (!haveCommand(tool))
            GTEST_SKIP() << tool << " is not installed; scripts/ensure-packages.sh --tests installs PulseAudio "
                         << "(pulseaudio, pulseaudio-utils) for this test";
    testsupport::TempDir dir;
    SoundServer server(dir / "pulse");
    if (!server.ready())
        GTEST_SKIP() << "PulseAudio could not be started here:\n" << server.log();

    // 8 s and 3.5 s: the second track ends in a partial second.
    const std::vector<std::int16_t> first = noise(8 * 44100, 12345);
    const std::vector<std::int16_t> second = noise(3 * 44100 + 22050, 777);
    writeNoiseFile(dir / "first.wav", first);
    writeNoiseFile(dir / "second.wav", second);
    const base::TextLookup texts;
    Rows rows;
    for (const char* name : {"first.wav", "second.wav"}) {
        const auto inspected = layout::inspectFile({(dir / name).string()}, texts);
        ASSERT_EQ(inspected.outcome, layout::InspectionResult::Outcome::Added) << inspected.error;
        rows.items.push_back(inspected.item);
    }
    const std::string firstTitle = player::titleLine(rows.items[0]);
    const std::string secondTitle = player::titleLine(rows.items[1]);

    QCoreApplication app(appArgc, appArgv);
    std::filesystem::create_directories(dir / "recorded");
    const auto recordingPath = dir / "recorded" / "monitor.raw";
    FolderEvents recorded(dir / "recorded");
    Child recorder({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20",
                    "-d", "sonatrix_test.monitor", recordingPath.string()},
                   dir / "parec.log");
    const auto recordedBytes = [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(recordingPath, ec);
        return ec ? std::uintmax_t{0} : size;
    };
    // The idle sink's monitor records silence: the first bytes show that
    // the recorder listens.
    ASSERT_TRUE(recorded.waitUntil([&] { return recordedBytes() > 0; }, 10s)) << testsupport::readFile(dir / "parec.log");

    base::MessageQueue messages;
    base::ScriptedPrompter prompter;
    base::RecordingNotifier log;
    Window window;
    qtaudio::QtWaveOut output;
    {
        player::PlayerController::Services services{texts, prompter, messages, &log};
        services.atListEnd = player::AtListEnd::Stop;
        player::PlayerController controller(output, services);
        controller.setObserver(&window);
        ASSERT_TRUE(controller.outputOpen()) << (log.messages().empty() ? "" : log.messages()[0].text);
        controller.setList(player::ListKind::TrackList, &rows);
        // The window's loop: messages as they come, the position timer.
        const auto pumpUntil = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
            const auto end = std::chrono::steady_clock::now() + limit;
            while (!done() && std::chrono::steady_clock::now() < end) {
                messages.dispatch([&](const base::Message& m) { controller.handle(m); }, 50ms);
                controller.tick();
            }
            return done();
        };

        controller.play(player::ListKind::TrackList);
        ASSERT_TRUE(window.last.playing);
        ASSERT_TRUE(pumpUntil([&] { return window.last.sliderPosition >= 1; }, 10s)) << window.last.time;
        // Seeks one after another, some before the last one's producer has
        // started: only the last one counts.
        controller.moveSlider(2, false);
        controller.moveSlider(6, false);
        messages.dispatch([&](const base::Message& m) { controller.handle(m); }, 300ms);
        controller.moveSlider(4, true);
        EXPECT_EQ(window.last.time, "00:04 / 00:09");
        window.positions.clear();
        controller.moveSlider(4, false);
        EXPECT_EQ(window.last.sliderPosition, 4);
        EXPECT_EQ(window.last.time, "00:04 / 00:09");

        ASSERT_TRUE(pumpUntil([&] { return window.last.title == secondTitle; }, 15s)) << window.last.title;
        EXPECT_EQ(rows.selected, std::optional<std::size_t>(1));
        ASSERT_TRUE(pumpUntil([&] { return !window.last.playing && !controller.workersRunning(); }, 15s))
            << "the second track's end was not recognised";
        controller.setObserver(nullptr);
        EXPECT_TRUE(log.messages().empty()) << log.messages()[0].text;
    }
    // After the seek the time went on from 0:04 to the track's end; the next
    // track's time went from 0:00 to its end.
    const std::vector<int>& afterSeek = window.positions[firstTitle];
    ASSERT_FALSE(afterSeek.empty());
    EXPECT_EQ(*std::min_element(afterSeek.begin(), afterSeek.end()), 4);
    EXPECT_GE(afterSeek.back(), 7);
    EXPECT_LE(afterSeek.back(), 9);
    EXPECT_TRUE(std::is_sorted(afterSeek.begin(), afterSeek.end()));
    const std::vector<int>& next = window.positions[secondTitle];
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), 0);
    EXPECT_GE(next.back(), 3);

    // The output has played its last buffer; the monitor hands what it
    // still holds to the recorder within its latency.
    const std::uintmax_t atEnd = recordedBytes();
    recorded.waitUntil([&] { return recordedBytes() >= atEnd + kValuesPerSecond; }, 5s);
    recorder.stop();
    const Recording recording(readSamples(recordingPath));

    // The first track from its start until the seeks.
    const std::optional<std::size_t> start = recording.find(first, 0, 0);
    ASSERT_TRUE(start) << "the first track's start was not recorded";
    const std::size_t beforeSeek = recording.unbroken(*start, first, 0);
    EXPECT_GE(beforeSeek, kValuesPerSecond / 2);
    // The seek lands at 4 s: the sample there was played, and the tenth of
    // a second before it was not.
    const std::size_t target = 4 * kValuesPerSecond;
    const std::size_t tenth = kValuesPerSecond / 10;
    const std::optional<std::size_t> landing = recording.find(first, target, *start + beforeSeek);
    ASSERT_TRUE(landing) << "the position the slider was released at was not played";
    EXPECT_FALSE(recording.matches(*landing - tenth, first, target - tenth, tenth))
        << "the playback after the seek began before the position";
    // From there to the end without a gap, a repeat or another speed.
    EXPECT_EQ(recording.unbroken(*landing, first, target), first.size() - target)
        << "the rest of the first track was not played unbroken";
    // The next track, whole and unbroken, its partial last second too.
    const std::optional<std::size_t> nextStart = recording.find(second, 0, *landing);
    ASSERT_TRUE(nextStart) << "the next track was not played";
    EXPECT_EQ(recording.unbroken(*nextStart, second, 0), second.size())
        << "the next track was not played whole and unbroken";
}

} // namespace
