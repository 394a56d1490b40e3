/*
 * Runs the burn subcommand. defineBurn registers the flags into a shared BurnOptions. After
 * parsing, runBurn starts the application, builds the track layout from the arguments and sets up
 * the recorder, then runs burnNow's checks. It then drives a BurnSession: applyOptions sets its
 * page, pressAction starts it, and runToEnd pumps its messages until it ends. The ejector is
 * awaited only after the session is destroyed and the message queue closed. The exit status comes
 * from the session's final state and whether Ctrl-C was seen.
 */
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
#include "cli/command_line.h"
#include "cli/command_loop.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/layout_arguments.h"
#include "cli/command_start.h"
#include "driver/speed_table.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"

namespace cli {

namespace {

// Raw flag values; a paired flag such as verify/noVerify leaves both false when neither is given,
// so the session keeps its own value.
struct BurnOptions {
    bool simulate = false;
    std::optional<std::string> speed;
    bool normalize = false;
    bool noNormalize = false;
    bool cdText = false;
    bool verify = false;
    bool noVerify = false;
    bool exactLengths = false;
    std::optional<std::string> resampler;
    std::optional<std::string> loudness;
    std::optional<std::string> albumTitle;
    std::optional<std::string> albumArtist;
    bool yes = false;
    bool no = false;
    std::vector<std::string> files;

    // yes wins if both were set, though the parser already excludes the pair.
    FlagAnswer answer() const { return yes ? FlagAnswer::Yes : no ? FlagAnswer::No : FlagAnswer::None; }
};

// Maps a speed text to its index in the driver's speed table. "max" and "0" look up factor 0;
// otherwise a positive integer with an optional trailing x is looked up: "8x" parses to 8, ends in
// "x", and gives 8's index. Any other text, or a factor not in the table, gives nullopt.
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

// 0 burned; 130 when Ctrl-C cancelled it; 1 for every other end.
int exitStatus(burn::BurnState state, const InterruptGuard& interrupt)
{
    if (state == burn::BurnState::Succeeded)
        return kExitDone;
    // failedStatus gets true only for a Cancelled end with at least one Ctrl-C seen; a Cancel
    // chosen at a question stays a plain failure.
    return failedStatus(state == burn::BurnState::Cancelled && interrupt.count() != 0);
}

// Waits for the eject after a failed or cancelled write; a further Ctrl-C
// gives up on it.
void waitForEject(burn::Ejector& ejector, const InterruptGuard& interrupt)
{
    if (ejector.finished())
        return;
    std::fprintf(stderr, "Ejecting the disc...\n");
    // Only a Ctrl-C after this point gives up the wait; the ones that cancelled the burn are
    // already counted in seen.
    const int seen = interrupt.count();
    // Polls every 100 ms so that a new interrupt is noticed while the eject is still running.
    while (!ejector.waitFinished(std::chrono::milliseconds(100)))
        if (interrupt.count() != seen) {
            ejector.quit();
            return;
        }
}

// Sets the settings page from the options, as a user would in the dialog.
// Returns 0, or the exit status when an option cannot be honoured.
int applyOptions(const BurnOptions& options, burn::BurnSession& session, const std::string& driverName,
                 bool cdTextOffered, const base::TextLookup& texts)
{
    if (options.simulate)
        session.setSimulate(true);
    // Verify is set only if one of its flags was given; otherwise the session keeps the value from
    // the settings.
    if (options.verify || options.noVerify)
        session.setVerify(options.verify);
    // A test write records nothing: there is nothing to read back.
    if (options.verify && session.view().parameters.simulate) {
        std::fprintf(stderr, "sonatrix-cli burn: %s\n", texts.text(burn::kTextVerifyNeedsRealWrite).c_str());
        return kExitArguments;
    }
    // --normalize-loudness alone turns normalisation on; --no-normalize turns it off, and the
    // parser keeps it apart from the other two.
    if (options.normalize || options.noNormalize || options.loudness)
        session.setNormalize(!options.noNormalize);
    if (options.loudness)
        session.setNormalizeMode(*options.loudness == "album" ? audio::NormalizeMode::AlbumLoudness
                                                              : audio::NormalizeMode::TrackLoudness);
    if (options.resampler)
        session.setResampler(audio::resamplerKindFromName(*options.resampler));
    if (options.speed) {
        const std::optional<int> index = speedIndexFor(*options.speed, driverName);
        if (!index) {
            std::fprintf(stderr, "sonatrix-cli burn: the %s driver has no speed %s\n", driverName.c_str(),
                         options.speed->c_str());
            return kExitArguments;
        }
        session.setSpeedIndex(*index);
    }
    // Asking for CD-TEXT on a recorder that does not offer it ends the run instead of burning
    // without it.
    if (options.cdText && !cdTextOffered) {
        std::fprintf(stderr, "sonatrix-cli burn: this recorder is not known to write CD-TEXT "
                             "('sonatrix-cli options set ForceCDText 1' offers it anyway)\n");
        return kExitFailed;
    }
    // Called every time, so without --cd-text, CD-TEXT is switched off whatever the session
    // started with.
    session.setCdText(options.cdText);
    if (options.exactLengths)
        session.setExactLength(true);
    return kExitDone;
}

// Runs a started burn to its end; the first Ctrl-C presses Cancel.
void runToEnd(burn::BurnSession& session, base::MessageQueue& messages, ProgressPrinter& printer,
              const InterruptGuard& interrupt)
{
    const auto handle = [&](const base::Message& m) { session.handle(m); };
    // Pumps while the session has not ended; the cancel handler presses Cancel and returns true,
    // or returns false once the session has ended.
    pumpUntilDone(messages, interrupt,
                  {.handle = handle,
                   .running = [&] { return !session.ended(); },
                   .cancel =
                       [&] {
                           if (session.ended())
                               return false;
                           printer.finishLine();
                           session.pressCancel();
                           return true;
                       }});
    printer.finishLine();
    // Workers are joined first so that all they posted is queued; the zero wait then handles what
    // is there without blocking.
    session.waitForWorkers();
    // Reports that were still on their way.
    messages.dispatch(handle, std::chrono::milliseconds(0));
}

// The success or cancelled page as text. The error page's text is not
// repeated: the session has put it in the log, which is this terminal.
void printOutcome(const burn::BurnSession& session, const base::TextLookup& texts)
{
    const burn::BurnDialogView& view = session.view();
    if (session.state() == burn::BurnState::Succeeded) {
        // Success goes to standard output, the cancelled page to standard error.
        std::printf("%s\n%s\n", view.statusText.c_str(), view.summaryText.c_str());
        if (!view.verifyText.empty())
            std::printf("%s\n", view.verifyText.c_str());
    } else if (session.state() == burn::BurnState::Cancelled) {
        std::fprintf(stderr, "%s\n", texts.text(burn::kTextCancelledPage).c_str());
        if (!view.cancelledText.empty())
            std::fprintf(stderr, "%s\n", view.cancelledText.c_str());
    }
}

// Burns the files as one audio CD through the recorder of the settings: the
// same checks, questions, stages and outcomes as the burn dialog.
int runBurn(const BurnOptions& options, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const app::AppPaths& paths = application->paths();
    app::Settings& settings = application->settings();
    const base::TextLookup& texts = application->texts();
    TerminalLine line;
    // The conversion caption is the source-properties question's caption, the question that --yes
    // answers No.
    TerminalPrompter prompter(line, options.answer(), texts.text(burn::kTextCheckSourceProperties));

    // Playlists among the arguments stand for their entries, cue sheets for
    // their albums' tracks.
    std::vector<layout::TrackItem> rows;
    if (!layoutRows(options.files, texts, settings.mp3DecoderWatchDog, rows))
        return kExitFailed;
    // The cue sheet's album title and performer, or the settings' values when the rows give none.
    const std::string albumTitle = cueAlbumTitle(rows, settings.albumTitle);
    const std::string albumArtist = cueAlbumPerformer(rows, settings.albumArtist);
    layout::TrackListModel tracks(texts);
    for (layout::TrackItem& row : rows)
        tracks.insertRow(std::move(row));

    // The recorder, set up as the main window sets it up.
    // The log outlives the recorder: the driver and the eject thread post to it.
    TerminalLog log(line);
    app::RecorderSession recorder(paths, settings, prompter, texts);
    recorder.setUp(settings);
    // The recorder's status line is printed only when a driver was set up.
    if (recorder.driver())
        std::printf("%s\n", recorder.statusText().c_str());

    recorder.setLogWindow(&log);
    burn::BurnNowContext context{tracks,
                                 recorder.driver(),
                                 recorder.transport(),
                                 options.albumTitle.value_or(albumTitle),
                                 options.albumArtist.value_or(albumArtist),
                                 app::burnSettingsFrom(settings),
                                 texts,
                                 prompter,
                                 {}};
    std::optional<burn::PreparedBurn> prepared = burn::burnNow(context);
    if (!prepared)
        return kExitFailed;
    // CD-TEXT is offered when the recorder is capable or the ForceCDText setting forces it.
    const bool cdTextOffered = prepared->cdTextCapable || context.settings.forceCdText;

    burn::Ejector& ejector = recorder.ejector();
    base::MessageQueue messages;
    InterruptGuard interruptGuard;
    int status = kExitFailed;
    {
        burn::BurnSession session(std::move(*prepared), {texts, prompter, messages, &log, ejector});
        ProgressPrinter printer(line);
        session.setObserver(&printer);
        // A nonzero status returns at once; the session is destroyed on the way out and the eject
        // is not awaited.
        if (const int refused = applyOptions(options, session, recorder.driver()->name(), cdTextOffered, texts))
            return refused;

        // A check failed or a question was answered No: the burn did not start.
        session.pressAction();
        if (session.state() == burn::BurnState::Idle)
            return kExitFailed;
        runToEnd(session, messages, printer, interruptGuard);
        printOutcome(session, texts);
        status = exitStatus(session.state(), interruptGuard);
    }
    // The queue is closed only after the session is gone, since the session posts to it.
    messages.close();
    waitForEject(ejector, interruptGuard);
    return status;
}

} // namespace

// Registers the flags into a BurnOptions shared with the returned callback, so the parsed values
// outlive this function until the command runs.
Command defineBurn(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("burn", "burn the files as an audio CD");
    command.footer(
        "PLAYLIST is an .m3u, .m3u8 or .pls file: its entries, in order. A .cue sheet stands for its album's\n"
        "tracks, with their pre-gaps, ISRC, catalog number and CD-TEXT, at their exact lengths.\n"
        "Without --yes or --no the questions are asked at the terminal; without a terminal they are answered No.\n"
        "Exit status: 0 burned (or the simulation passed), 1 not burned (any failure, no or wrong medium,\n"
        "a question answered No or Cancel, a verify that failed), 2 wrong command line, 130 interrupted by Ctrl-C.");
    auto options = std::make_shared<BurnOptions>();
    command.add_flag("--simulate", options->simulate, "a test write: the recorder writes nothing");
    command.add_option("--speed", options->speed, "writing speed factor from the recorder's list (1, 2, 4, 8, 12 or max)")
        ->type_name("N");
    CLI::Option* normalize = command.add_flag("--normalize", options->normalize, "normalise the volume");
    // excludes makes the parser reject --normalize and --no-normalize together.
    command.add_flag("--no-normalize", options->noNormalize, "do not normalise the volume")->excludes(normalize);
    command.add_flag("--cd-text", options->cdText, "write CD-TEXT");
    CLI::Option* verify = command.add_flag(
        "--verify", options->verify,
        "after writing, read every track back and compare it with its source (default: the setting bVerify)");
    command.add_flag("--no-verify", options->noVerify, "do not read the disc back after writing")->excludes(verify);
    command.add_option("--normalize-loudness", options->loudness,
                       "normalise by loudness (EBU R 128) to the setting LoudnessTarget: each track, or the album as a whole")
        ->check(CLI::IsMember({"track", "album"}))
        ->type_name("track|album")
        ->excludes("--no-normalize");
    command.add_option("--resampler", options->resampler,
                       "converter of sources that are not 44,100 Hz: linear or soxr (default: the setting Resampler)")
        ->check(CLI::IsMember({"linear", "soxr"}))
        ->type_name("NAME");
    command.add_flag("--exact-lengths", options->exactLengths,
                     "gapless: each track is its audio rounded up to whole frames (1/75 s), not to whole seconds");
    command.add_option("--album-title", options->albumTitle, "the disc title (default: the setting AlbumTitle)")
        ->type_name("T");
    command.add_option("--album-artist", options->albumArtist, "the disc performer (default: the setting AlbumArtist)")
        ->type_name("A");
    CLI::Option* yes = command.add_flag(
        "--yes", options->yes,
        "go on at every question (simulation, over the nominal capacity); converted tracks are kept");
    command.add_flag("--no", options->no, "answer No (Cancel) to every question")->excludes(yes);
    addFiles(command, options->files, "audio files and playlists");
    // The callback holds the shared options by value, keeping them alive until runBurn reads them.
    return {&command, [options](const StartOptions& start) { return runBurn(*options, start); }};
}

} // namespace cli
