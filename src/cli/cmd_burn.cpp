#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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
#include "base/message_queue.h"
#include "cli/burn_terminal.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/layout_arguments.h"
#include "cli/command_start.h"
#include "driver/speed_table.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"

namespace cli {

namespace {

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
    "                         [--album-title T] [--album-artist A] [--yes|--no] FILE|PLAYLIST...\n"
    "  PLAYLIST    an .m3u, .m3u8 or .pls file: its entries, in order\n"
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

std::optional<int> speedIndexFor(const std::string& speed, const std::string& driverName)
{
    int factor = 0;
    if (speed != "max" && speed != "0") {
        char* end = nullptr;
        long n = std::strtol(speed.c_str(), &end, 10);
        if (speed.empty() || (*end != '\0' && std::string(end) != "x") || n <= 0)
            return std::nullopt;
        factor = static_cast<int>(n);
    }
    const driver::SpeedTable& table = driver::speedTableFor(driverName);
    const auto found = std::find(table.begin(), table.end(), factor);
    if (found == table.end())
        return std::nullopt;
    return static_cast<int>(found - table.begin());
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
void waitForEject(burn::Ejector& ejector, const InterruptGuard& interrupt)
{
    if (ejector.finished())
        return;
    std::fprintf(stderr, "Ejecting the disc...\n");
    const int seen = interrupt.count();
    while (!ejector.waitFinished(std::chrono::milliseconds(100)))
        if (interrupt.count() != seen) {
            ejector.quit();
            return;
        }
}

// The CD layout: every file, checked, in order. False, with the reason
// printed, when a file cannot be added.
bool addFiles(const std::vector<std::string>& files, const base::TextLookup& texts, long mp3Watchdog,
              layout::TrackListModel& tracks)
{
    for (const std::string& file : files) {
        layout::AddRequest request;
        request.path = std::filesystem::absolute(file).string();
        layout::InspectionResult inspected = layout::inspectFile(request, texts, mp3Watchdog);
        if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
            std::fprintf(stderr, "%s\n", inspected.error.empty() ? file.c_str() : inspected.error.c_str());
            return false;
        }
        tracks.insertRow(std::move(inspected.item));
    }
    return true;
}

// Sets the settings page from the options, as a user would in the dialog.
// Returns 0, or the exit status when an option cannot be honoured.
int applyOptions(const BurnOptions& options, burn::BurnSession& session, const std::string& driverName,
                 bool cdTextOffered, const app::AppPaths& paths)
{
    if (options.simulate)
        session.setSimulate(true);
    if (options.normalize)
        session.setNormalize(*options.normalize);
    if (options.speed) {
        const std::optional<int> index = speedIndexFor(*options.speed, driverName);
        if (!index) {
            std::fprintf(stderr, "sonatrix-cli burn: the %s driver has no speed %s\n", driverName.c_str(),
                         options.speed->c_str());
            return 2;
        }
        session.setSpeedIndex(*index);
    }
    if (options.cdText && !cdTextOffered) {
        std::fprintf(stderr,
                     "sonatrix-cli burn: this recorder is not known to write CD-TEXT "
                     "(set ForceCDText=1 in %s to offer it anyway)\n",
                     paths.settingsFile().c_str());
        return 1;
    }
    session.setCdText(options.cdText);
    return 0;
}

// Runs a started burn to its end; the first Ctrl-C presses Cancel.
void runToEnd(burn::BurnSession& session, base::MessageQueue& messages, ProgressPrinter& printer,
              const InterruptGuard& interrupt)
{
    const auto handle = [&](const base::Message& m) { session.handle(m); };
    bool cancelled = false;
    while (!session.ended()) {
        messages.dispatch(handle, std::chrono::milliseconds(100));
        if (interrupt.count() != 0 && !cancelled && !session.ended()) {
            cancelled = true;
            printer.finishLine();
            session.pressCancel();
        }
    }
    printer.finishLine();
    session.waitForWorkers();
    // Reports that were still on their way.
    messages.dispatch(handle, std::chrono::milliseconds(0));
}

// The success, error or cancelled page as text.
void printOutcome(const burn::BurnSession& session, const base::TextLookup& texts)
{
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

    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return 1;
    const app::AppPaths& paths = application->paths();
    app::Settings& settings = application->settings();
    const base::TextLookup& texts = application->texts();
    TerminalLine line;
    TerminalPrompter prompter(line, options->answer, texts.text(burn::kTextCheckSourceProperties));

    // Playlists among the arguments stand for their entries.
    std::vector<std::string> files;
    if (!expandPlaylists(options->files, texts, files))
        return 1;
    layout::TrackListModel tracks(texts);
    if (!addFiles(files, texts, settings.mp3DecoderWatchDog, tracks))
        return 1;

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
    base::MessageQueue messages;
    InterruptGuard interruptGuard;
    int status = 1;
    {
        burn::BurnSession session(std::move(*prepared), {texts, prompter, messages, &log, ejector});
        ProgressPrinter printer(line);
        session.setObserver(&printer);
        if (const int refused = applyOptions(*options, session, recorder.driver()->name(), cdTextOffered, paths))
            return refused;

        session.pressAction();
        if (session.state() == burn::BurnState::Idle)
            return prompter.declined() ? 130 : 1;
        runToEnd(session, messages, printer, interruptGuard);
        printOutcome(session, texts);
        status = exitStatus(session.state());
    }
    messages.close();
    waitForEject(ejector, interruptGuard);
    return status;
}

} // namespace cli
