#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/app_paths.h"
#include "app/burn_settings_io.h"
#include "app/language_files.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_messages.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "burn/message_queue.h"
#include "cli/commands.h"
#include "cli/recorder_settings.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"

namespace cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = interrupted + 1;
}

// Ctrl-C while the burn runs: counted, not fatal. The old handler comes back
// when the burn is over.
class InterruptGuard {
public:
    InterruptGuard()
    {
        interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_ = {};
};

enum class FlagAnswer { None, Yes, No };

struct BurnOptions {
    std::optional<bool> simulate;
    std::optional<std::string> speed;
    std::optional<bool> normalize;
    bool cdText = false;
    std::optional<std::string> albumTitle;
    std::optional<std::string> albumArtist;
    FlagAnswer answer = FlagAnswer::None;
    std::vector<std::string> files;
};

constexpr const char* kUsage =
    "Usage: sonatrix-cli burn [--simulate] [--speed N] [--normalize|--no-normalize] [--cd-text]\n"
    "                         [--album-title T] [--album-artist A] [--yes|--no] FILE...\n"
    "  --speed N   writing speed factor (1, 2, 4, 8, 12 or max) from the recorder's speed list\n"
    "  --yes       go on at every question (simulation, over the nominal capacity);\n"
    "              tracks that are converted while burning are kept\n"
    "  --no        answer No (Cancel) to every question\n"
    "Without --yes or --no the questions are asked at the terminal.\n"
    "Exit status: 0 burned, 1 failed, 130 cancelled.\n";

std::optional<BurnOptions> parseOptions(const Args& args)
{
    BurnOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--simulate") {
            o.simulate = true;
        } else if (a == "--speed") {
            if (!(o.speed = value()))
                return std::nullopt;
        } else if (a == "--normalize") {
            o.normalize = true;
        } else if (a == "--no-normalize") {
            o.normalize = false;
        } else if (a == "--cd-text") {
            o.cdText = true;
        } else if (a == "--album-title") {
            if (!(o.albumTitle = value()))
                return std::nullopt;
        } else if (a == "--album-artist") {
            if (!(o.albumArtist = value()))
                return std::nullopt;
        } else if (a == "--yes") {
            o.answer = FlagAnswer::Yes;
        } else if (a == "--no") {
            o.answer = FlagAnswer::No;
        } else if (a == "--help" || a == "-h" || (a.size() > 1 && a[0] == '-' && a != "--")) {
            return std::nullopt;
        } else {
            if (a == "--") {
                o.files.insert(o.files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
                break;
            }
            o.files.push_back(a);
        }
    }
    if (o.files.empty())
        return std::nullopt;
    return o;
}

// The progress line kept open on standard output. Log lines and questions,
// which may come from other threads, end it first so that they never run
// into it.
class TerminalLine {
public:
    // Writes text on the open line, replacing it when redraw is set, or
    // starts a line with it.
    void show(const std::string& text, bool redraw)
    {
        const std::lock_guard lock(mutex_);
        std::printf(redraw && open_ ? "\r%s" : "%s", text.c_str());
        open_ = true;
        std::fflush(stdout);
    }

    void end()
    {
        const std::lock_guard lock(mutex_);
        endLocked();
    }

    // Prints text on standard error, below the open line.
    void printError(const std::string& text)
    {
        const std::lock_guard lock(mutex_);
        endLocked();
        std::fputs(text.c_str(), stderr);
    }

private:
    void endLocked()
    {
        if (open_)
            std::printf("\n");
        open_ = false;
        std::fflush(stdout);
    }

    std::mutex mutex_;
    bool open_ = false;
};

// Questions answered by the flags, else at the terminal; without a terminal
// every question is declined.
class TerminalPrompter final : public base::Prompter {
public:
    TerminalPrompter(TerminalLine& line, FlagAnswer answer, std::string conversionCaption)
        : line_(line), answer_(answer), conversionCaption_(std::move(conversionCaption))
    {
    }

    base::Answer ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                     base::Icon icon) override
    {
        line_.printError((icon == base::Icon::Error ? "Error: " : "") + text + "\n");
        base::Answer a = choose(caption, buttons);
        if (buttons != base::Buttons::Ok)
            std::fprintf(stderr, "  -> %s\n", name(a));
        declined_ = a == base::Answer::No || a == base::Answer::Cancel;
        return a;
    }

    // The last question was answered No or Cancel.
    bool declined() const { return declined_; }

private:
    base::Answer choose(const std::string& caption, base::Buttons buttons)
    {
        switch (buttons) {
        case base::Buttons::Ok:
            return base::Answer::Ok;
        case base::Buttons::RetryCancel:
            // Retrying needs someone at the tray.
            return answer_ == FlagAnswer::None && interactive() ? fromTerminal("Retry", base::Answer::Retry,
                                                                               base::Answer::Cancel)
                                                                : base::Answer::Cancel;
        default:
            break;
        }
        if (answer_ == FlagAnswer::Yes)
            return caption == conversionCaption_ ? base::Answer::No : base::Answer::Yes;
        if (answer_ == FlagAnswer::No || !interactive())
            return base::Answer::No;
        return fromTerminal("Yes", base::Answer::Yes, base::Answer::No);
    }

    static bool interactive() { return ::isatty(STDIN_FILENO) != 0; }

    static base::Answer fromTerminal(const char* word, base::Answer yes, base::Answer no)
    {
        std::fprintf(stderr, "%s? [y/N] ", word);
        std::string line;
        if (!std::getline(std::cin, line))
            return no;
        return !line.empty() && (line[0] == 'y' || line[0] == 'Y' || line[0] == 'r' || line[0] == 'R') ? yes : no;
    }

    static const char* name(base::Answer a)
    {
        switch (a) {
        case base::Answer::Yes:
            return "Yes";
        case base::Answer::No:
            return "No";
        case base::Answer::Retry:
            return "Retry";
        case base::Answer::Cancel:
            return "Cancel";
        case base::Answer::Ok:
            break;
        }
        return "OK";
    }

    TerminalLine& line_;
    FlagAnswer answer_;
    std::string conversionCaption_;
    bool declined_ = false;
};

// The log window of the command line: standard error, with the time of day.
class TerminalLog final : public base::Notifier {
public:
    explicit TerminalLog(TerminalLine& line) : line_(line) {}

    void post(base::Message m) override { print(m); }
    void send(base::Message m) override { print(m); }

private:
    void print(const base::Message& m)
    {
        if (m.id != base::kMsgLogLine || (!m.text.empty() && m.text[0] == '\n'))
            return;
        std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        std::string text = m.text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        char time[16];
        std::snprintf(time, sizeof time, "[%02d:%02d:%02d]    ", local.tm_hour, local.tm_min, local.tm_sec);
        line_.printError(time + text + "\n");
    }

    TerminalLine& line_;
};

// Prints the burn as it goes: a line when a stage becomes active, its
// progress (redrawn in place on a terminal), and the outcome.
class ProgressPrinter final : public burn::BurnSessionObserver {
public:
    explicit ProgressPrinter(TerminalLine& line) : line_(line) {}

    void viewChanged(const burn::BurnDialogView& view) override
    {
        if (view.page != burn::BurnPage::Progress) {
            finishLine();
            return;
        }
        for (int i = 0; i < burn::kStageCount; ++i) {
            if (view.stages[static_cast<std::size_t>(i)] == burn::StageMark::Active && i != active_) {
                line_.end();
                active_ = i;
                label_ = view.stageLabels[static_cast<std::size_t>(i)];
                shown_.clear();
                line_.show(label_, false);
            }
        }
        if (active_ >= 0 && ::isatty(STDOUT_FILENO) && view.progressText != shown_) {
            shown_ = view.progressText;
            line_.show(label_ + "  " + shown_ + "   ", true);
        }
    }
    void closeDialog(burn::DialogResult) override {}

    void finishLine() { line_.end(); }

private:
    TerminalLine& line_;
    int active_ = -1;
    std::string label_;
    std::string shown_;
};

std::optional<int> speedIndexFor(const std::string& speed, const std::string& driverName)
{
    static constexpr int kMmc[] = {1, 2, 4, 8, 12, 0};
    static constexpr int kRaw[] = {1, 2, 4, 8, 0, 0};
    const int* table = driverName == "RAW" ? kRaw : kMmc;
    int factor = 0;
    if (speed != "max" && speed != "0") {
        char* end = nullptr;
        long n = std::strtol(speed.c_str(), &end, 10);
        if (speed.empty() || (*end != '\0' && std::string(end) != "x") || n <= 0)
            return std::nullopt;
        factor = static_cast<int>(n);
    }
    for (int i = 0; i < 6; ++i)
        if (table[i] == factor)
            return i;
    return std::nullopt;
}

int exitStatus(burn::BurnState state)
{
    switch (state) {
    case burn::BurnState::Succeeded:
        return 0;
    case burn::BurnState::Cancelled:
        return 130;
    default:
        return 1;
    }
}

// Waits for the eject after a failed or cancelled write; a further Ctrl-C
// gives up on it.
void waitForEject(burn::Ejector& ejector)
{
    if (ejector.finished())
        return;
    std::fprintf(stderr, "Ejecting the disc...\n");
    const int seen = interrupted;
    while (!ejector.waitFinished(std::chrono::milliseconds(100)))
        if (interrupted != seen) {
            ejector.quit();
            return;
        }
}

} // namespace

// Burns the files as one audio CD through the recorder of the settings: the
// same checks, questions, stages and outcomes as the burn dialog.
int runBurn(const Args& args)
{
    std::optional<BurnOptions> options = parseOptions(args);
    if (!options) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }

    const app::AppPaths paths = app::currentAppPaths();
    app::Settings settings = loadRecorderSettings(paths);
    const base::TextLookup texts = app::makeTextLookup(settings, paths);
    TerminalLine line;
    TerminalPrompter prompter(line, options->answer, texts.text(burn::kTextCheckSourceProperties));

    // The CD layout: every file, checked, in order.
    layout::TrackListModel tracks(texts);
    for (const std::string& file : options->files) {
        layout::AddRequest request;
        request.path = std::filesystem::absolute(file).string();
        layout::InspectionResult inspected = layout::inspectFile(request, texts, settings.mp3DecoderWatchDog);
        if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
            std::fprintf(stderr, "%s\n", inspected.error.empty() ? file.c_str() : inspected.error.c_str());
            return 1;
        }
        tracks.insertRow(std::move(inspected.item));
    }

    // The recorder, set up as the main window sets it up.
    // The log outlives the recorder: the driver and the eject thread post to it.
    TerminalLog log(line);
    app::RecorderSession recorder(paths, settings, prompter, texts);
    recorder.setUp(settings);
    if (recorder.driver())
        std::printf("%s\n", recorder.statusText().c_str());

    recorder.setLogWindow(&log);
    burn::BurnNowContext context{tracks,
                                 recorder.driver(),
                                 recorder.transport(),
                                 options->albumTitle.value_or(settings.albumTitle),
                                 options->albumArtist.value_or(settings.albumArtist),
                                 app::burnSettingsFrom(settings),
                                 texts,
                                 prompter,
                                 {}};
    std::optional<burn::PreparedBurn> prepared = burn::burnNow(context);
    if (!prepared)
        return prompter.declined() ? 130 : 1;
    const bool cdTextOffered = prepared->cdTextCapable || context.settings.forceCdText;

    burn::Ejector& ejector = recorder.ejector();
    burn::MessageQueue messages;
    InterruptGuard interruptGuard;
    int status = 1;
    {
        burn::BurnSession session(std::move(*prepared), {texts, prompter, messages, &log, ejector});
        ProgressPrinter printer(line);
        session.setObserver(&printer);
        const std::string driverName = recorder.driver()->name();

        if (options->simulate)
            session.setSimulate(true);
        if (options->normalize)
            session.setNormalize(*options->normalize);
        if (options->speed) {
            std::optional<int> index = speedIndexFor(*options->speed, driverName);
            if (!index) {
                std::fprintf(stderr, "sonatrix-cli burn: the %s driver has no speed %s\n", driverName.c_str(),
                             options->speed->c_str());
                return 2;
            }
            session.setSpeedIndex(*index);
        }
        if (options->cdText) {
            if (!cdTextOffered) {
                std::fprintf(stderr,
                             "sonatrix-cli burn: this recorder is not known to write CD-TEXT "
                             "(set ForceCDText=1 in %s to offer it anyway)\n",
                             paths.settingsFile().c_str());
                return 1;
            }
            session.setCdText(true);
        } else {
            session.setCdText(false);
        }

        session.pressAction();
        if (session.state() == burn::BurnState::Idle)
            return prompter.declined() ? 130 : 1;

        bool cancelled = false;
        while (!session.ended()) {
            messages.dispatch([&](const base::Message& m) { session.handle(m); }, std::chrono::milliseconds(100));
            if (interrupted && !cancelled && !session.ended()) {
                cancelled = true;
                printer.finishLine();
                session.pressCancel();
            }
        }
        printer.finishLine();
        session.waitForWorkers();
        // Reports that were still on their way.
        messages.dispatch([&](const base::Message& m) { session.handle(m); }, std::chrono::milliseconds(0));
        const burn::BurnDialogView& view = session.view();
        switch (session.state()) {
        case burn::BurnState::Succeeded:
            std::printf("%s\n%s\n", view.statusText.c_str(), view.summaryText.c_str());
            break;
        case burn::BurnState::Failed:
            std::fprintf(stderr, "%s\n", view.errorText.c_str());
            break;
        default:
            std::fprintf(stderr, "%s\n", texts.text(burn::kTextCancelledPage).c_str());
            break;
        }
        status = exitStatus(session.state());
    }
    messages.close();
    waitForEject(ejector);
    return status;
}

} // namespace cli
