// The mini player through a real sound server: the test starts PulseAudio
// (or PipeWire's pulse server, whichever provides the pulseaudio command) in
// a private runtime directory with a null sink, plays a 3-second file
// through the QAudioSink output, records the sink's monitor with parec and
// checks that the recording holds the file's samples.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

// Polls until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A PulseAudio server of the test's own, reached only through
// PULSE_SERVER, with the null sink "sonatrix_test" as its default sink.
class SoundServer {
public:
    explicit SoundServer(const std::filesystem::path& dir) : dir_(dir)
    {
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::create_directories(dir / "home");
        ::chmod((dir / "runtime").c_str(), 0700);
        const std::string socket = (dir / "native").string();
        testsupport::writeFile(dir / "server.pa",
                               "load-module module-null-sink sink_name=sonatrix_test rate=44100 channels=2\n"
                               "set-default-sink sonatrix_test\n"
                               "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket + "\n");
        ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"pulseaudio", "-n", "-F", (dir / "server.pa").string(), "--daemonize=no",
                                     "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                                     "--log-target=stderr"},
            dir / "server.log");
        ready_ = waitFor([this] { return server_->running() && std::system("pactl info >/dev/null 2>&1") == 0; },
                         10s);
    }

    bool ready() const { return ready_; }
    std::string log() const { return testsupport::readFile(dir_ / "server.log"); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Child> server_;
    bool ready_ = false;
};

// 3 s of noise from a fixed seed: a recording matches it at one offset only.
std::vector<std::int16_t> noise(std::size_t frames)
{
    std::vector<std::int16_t> samples(frames * 2);
    std::uint32_t state = 12345;
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) - 32768) / 4;
    }
    return samples;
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

// The file is compared with the recording a quarter second at a time: a
// sound server that was kept from the processor for a moment leaves a gap of
// silence in its monitor, and the monitor's start may miss the first samples,
// but every piece that was recorded must be the file's, in order.
constexpr std::size_t kPieceValues = 44100 / 4 * 2;
constexpr std::size_t kProbeValues = 512;

// Where a piece of the source lies in the recording, searched from `from` on.
std::optional<std::size_t> findPiece(const std::vector<std::int16_t>& recording, const std::int16_t* piece,
                                     std::size_t from)
{
    for (std::size_t at = from; at + kPieceValues <= recording.size(); at += 2)
        if (correlation(recording.data() + at, piece, kProbeValues) > 0.9
            && correlation(recording.data() + at, piece, kPieceValues) > 0.99)
            return at;
    return std::nullopt;
}

// How many pieces of the source the recording holds, in order.
std::size_t piecesRecorded(const std::vector<std::int16_t>& recording, const std::vector<std::int16_t>& source)
{
    std::size_t found = 0;
    std::size_t from = 0;
    for (std::size_t first = 0; first + kPieceValues <= source.size(); first += kPieceValues) {
        const std::int16_t* piece = source.data() + first;
        // Most pieces follow the one before directly.
        const bool next = found > 0 && from + kPieceValues <= recording.size()
            && correlation(recording.data() + from, piece, kPieceValues) > 0.99;
        const std::optional<std::size_t> at = next ? std::optional<std::size_t>(from) : findPiece(recording, piece, from);
        if (!at)
            continue;
        ++found;
        from = *at + kPieceValues;
    }
    return found;
}

class Rows final : public player::PlayerList {
public:
    std::size_t rowCount() const override { return items.size(); }
    const layout::TrackItem& item(std::size_t row) const override { return items.at(row); }
    std::optional<std::size_t> selectedRow() const override { return 0; }
    void select(std::size_t) override {}
    void setExactLength(std::size_t, std::uint32_t) override {}
    std::vector<layout::TrackItem> items;
};

class Window final : public base::ViewObserver<player::PlayerView> {
public:
    void viewChanged(const player::PlayerView& view) override { playing = view.playing; }
    void closeView(bool) override {}
    bool playing = false;
};

TEST(PlayerSoundServer, PlaysAFileThroughQAudioSinkIntoPulseAudio)
{
    for (const char* tool : {"pulseaudio", "pactl", "parec"})
        if (!haveCommand(tool))
            GTEST_SKIP() << tool << " is not installed; scripts/ensure-packages.sh --tests installs PulseAudio "
                         << "(pulseaudio, pulseaudio-utils) for this test";
    testsupport::TempDir dir;
    SoundServer server(dir / "pulse");
    if (!server.ready())
        GTEST_SKIP() << "PulseAudio could not be started here:\n" << server.log();

    const std::size_t frames = 3 * 44100;
    const std::vector<std::int16_t> source = noise(frames);
    const testsupport::WaveSpec spec{44100, 2, 16, 0};
    testsupport::writeFile(dir / "noise.wav",
                           testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody(spec))
                                                 + testsupport::chunk("data", std::string(reinterpret_cast<const char*>(source.data()),
                                                                                          source.size() * 2))));
    const base::TextLookup texts;
    Rows rows;
    const auto inspected = layout::inspectFile({(dir / "noise.wav").string()}, texts);
    ASSERT_EQ(inspected.outcome, layout::InspectionResult::Outcome::Added) << inspected.error;
    rows.items.push_back(inspected.item);

    QCoreApplication app(appArgc, appArgv);
    const auto recordingPath = dir / "recording.raw";
    Child recorder({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20",
                    "-d", "sonatrix_test.monitor", recordingPath.string()},
                   dir / "parec.log");
    ASSERT_TRUE(waitFor([] { return std::system("pactl list short source-outputs | grep -q .") == 0; }, 10s))
        << testsupport::readFile(dir / "parec.log");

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
        controller.play(player::ListKind::TrackList);
        ASSERT_TRUE(window.playing);
        const auto started = std::chrono::steady_clock::now();
        while ((window.playing || controller.workersRunning())
               && std::chrono::steady_clock::now() - started < 30s) {
            messages.dispatch([&](const base::Message& m) { controller.handle(m); }, 100ms);
            controller.tick();
        }
        EXPECT_FALSE(window.playing) << "the track's end was not recognised";
        controller.setObserver(nullptr);
    }
    // The last buffer has played: what the monitor still holds reaches the
    // recording within its latency.
    const std::size_t pieces = source.size() / kPieceValues;
    std::size_t recorded = 0;
    waitFor([&] {
        recorded = piecesRecorded(readSamples(recordingPath), source);
        return recorded == pieces;
    }, 3s);
    recorder.stop();
    EXPECT_GE(recorded, pieces - 1) << "the recording holds " << recorded << " of the file's " << pieces
                                    << " quarter seconds";
}

} // namespace
