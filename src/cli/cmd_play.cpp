#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/message_queue.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "cli/command_start.h"
#include "cli/command_line.h"
#include "cli/command_loop.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/terminal_line.h"
#include "cli/terminal_keys.h"
#include "layout/file_inspection.h"
#include "player/null_wave_out.h"
#include "player/player_controller.h"
#include "qtaudio/qt_wave_out.h"

// sonatrix-cli play FILE... [--start SECONDS]: plays the files one after the
// other through the desktop's sound server, as the mini player plays the
// rows of a list, with the position on one terminal line. n and p move to
// the next and the previous file, the Left and Right arrow keys 10 seconds
// back and forward, q or Ctrl-C stop.
namespace cli {

namespace {

constexpr std::chrono::milliseconds kTick{300};
// How far the arrow keys move the playback, in seconds.
constexpr int kSeekStep = 10;

struct PlayOptions {
    std::vector<std::string> files;
    int startSeconds = 0;
    // No sound device: "realtime" consumes the audio in real time, "instant" at once.
    std::optional<std::string> nullSink;
};

// The files, in order, as the rows of the list the player plays.
class FileRows final : public player::PlayerList {
public:
    std::size_t rowCount() const override { return items.size(); }
    const layout::TrackItem& item(std::size_t row) const override { return items.at(row); }
    std::optional<std::size_t> selectedRow() const override { return selected; }
    void select(std::size_t row) override { selected = row; }
    void setExactLength(std::size_t row, std::uint32_t byteLength) override
    {
        items.at(row).byteLength = byteLength;
        items.at(row).lengthExact = true;
    }

    std::vector<layout::TrackItem> items;
    std::optional<std::size_t> selected;
};

class TerminalMessages final : public base::Prompter {
public:
    base::Answer ask(const std::string& text, const std::string&, base::Buttons, base::Icon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return base::Answer::Ok;
    }
};

// The player's display on one line: the title and the time.
class PositionLine final : public base::ViewObserver<player::PlayerView> {
public:
    explicit PositionLine(TerminalLine& line) : line_(line) {}

    void viewChanged(const player::PlayerView& view) override
    {
        if (view.playing)
            line_.redraw(view.title + "  " + view.time);
    }
    void closeView(bool) override {}

private:
    TerminalLine& line_;
};

// The player's log lines (the output that cannot be opened, a file that
// fails while playing), each on a line of its own.
class TerminalLog final : public base::Notifier {
public:
    explicit TerminalLog(TerminalLine& line) : line_(line) {}
    void post(base::Message message) override { line_.printError(message.text + "\n"); }
    void send(base::Message message) override { post(std::move(message)); }

private:
    TerminalLine& line_;
};

// The position slider's path: from where the playback is now, by the
// step, kept within the track.
void seekBy(player::PlayerController& controller, int seconds)
{
    if (!controller.view().playing)
        return;
    controller.tick();
    const player::PlayerView& view = controller.view();
    controller.moveSlider(std::clamp(view.sliderPosition + seconds, 0, view.sliderMaximum), false);
}

int runPlay(const PlayOptions& options, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    const long watchdog = application->settings().mp3DecoderWatchDog;

    FileRows rows;
    for (const std::string& file : options.files) {
        const layout::InspectionResult inspected = layout::inspectFile({file}, texts, watchdog);
        if (inspected.outcome == layout::InspectionResult::Outcome::Added)
            rows.items.push_back(inspected.item);
        else if (!inspected.error.empty())
            std::fprintf(stderr, "%s%s", inspected.error.c_str(), inspected.error.back() == '\n' ? "" : "\n");
    }
    if (rows.items.empty())
        return kExitFailed;
    rows.selected = 0;

    // Qt Multimedia needs an application object; no window is shown.
    int qtArgc = 1;
    char qtName[] = "sonatrix-cli";
    char* qtArgv[] = {qtName, nullptr};
    QCoreApplication qtApplication(qtArgc, qtArgv);
    std::unique_ptr<player::WaveOut> output;
    if (options.nullSink)
        output = std::make_unique<player::NullWaveOut>(*options.nullSink == "instant" ? player::NullWaveOut::Pace::Instant
                                                                                      : player::NullWaveOut::Pace::RealTime);
    else
        output = std::make_unique<qtaudio::QtWaveOut>();

    base::MessageQueue messages;
    TerminalMessages questions;
    TerminalLine line;
    PositionLine position(line);
    TerminalLog log(line);
    // The producer's failures are shown as they come.
    player::PlayerController::Services services{texts, questions, messages, &log, watchdog};
    services.atListEnd = player::AtListEnd::Stop;
    player::PlayerController controller(*output, services);
    // The log has said why.
    if (!controller.outputOpen())
        return kExitFailed;
    controller.setObserver(&position);
    controller.setList(player::ListKind::TrackList, &rows);

    InterruptGuard interrupt;
    TerminalKeys keys;
    if (options.startSeconds > 0)
        controller.moveSlider(options.startSeconds, false);
    else
        controller.play(player::ListKind::TrackList);

    auto nextTick = std::chrono::steady_clock::now() + kTick;
    const bool interrupted = pumpUntilDone(
        messages, interrupt,
        {.handle = [&](const base::Message& m) { controller.handle(m); },
         .running = [&] { return controller.view().playing || controller.workersRunning(); },
         .cancel =
             [&] {
                 controller.stop();
                 return true;
             },
         .between =
             [&] {
                 while (const std::optional<Key> key = keys.poll()) {
                     if (*key == Key::of('n'))
                         controller.next();
                     else if (*key == Key::of('p'))
                         controller.previous();
                     else if (*key == Key::of('q'))
                         controller.stop();
                     else if (key->kind == Key::Kind::Left || key->kind == Key::Kind::Right)
                         seekBy(controller, key->kind == Key::Kind::Left ? -kSeekStep : kSeekStep);
                 }
                 if (std::chrono::steady_clock::now() >= nextTick) {
                     controller.tick();
                     nextTick += kTick;
                 }
             },
         .wait = std::chrono::milliseconds(50)});
    line.end();
    controller.setObserver(nullptr);
    return interrupted ? kExitInterrupted : kExitDone;
}

} // namespace

Command definePlay(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand(
        "play", "play the files through the sound server (n next, p previous, Left/Right 10 s back/forward, q or Ctrl-C stop)");
    command.footer("Exit status: 0 played, 1 nothing could be played, 2 wrong command line, 130 stopped by Ctrl-C.");
    auto options = std::make_shared<PlayOptions>();
    addFiles(command, options->files, "audio files");
    command.add_option("--start", options->startSeconds, "start the first file this many seconds in")
        ->type_name("SECONDS")
        ->check(CLI::Range(0, 24 * 3600));
    command
        .add_flag("--null-sink{realtime}", options->nullSink,
                  "no sound device: the audio is consumed in real time (=instant: at once)")
        ->check(CLI::IsMember({"realtime", "instant"}));
    return {&command, [options](const StartOptions& start) { return runPlay(*options, start); }};
}

} // namespace cli
