// sonatrix-cli import: the disc in a reader, its names from Cdplayer.ini, its
// CD-TEXT, CDDB or MusicBrainz, and the extraction of its tracks to WAVE
// files, through the same controllers as the "Import Audio CD Tracks" and
// "Extracting Audio Track" dialogs.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <string>

#include "app/import_settings_io.h"
#include "app/recorder_session.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "cli/burn_terminal.h"
#include "cli/command_start.h"
#include "cli/command_line.h"
#include "cli/command_loop.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "device/transport_factory.h"
#include "disc/cd_audio.h"
#include "import/disc_ids.h"
#include "import/extraction_controller.h"
#include "import/import_controller.h"
#include "import/import_messages.h"
#include "import/musicbrainz_disc_id.h"
#include "import/import_messages.h"
#include "import/offset_finder.h"
#include "layout/layout_messages.h"

namespace cli {

namespace {

// Which online lookup names the tracks; None skips the lookup step entirely.
enum class Lookup { None, Cddb, MusicBrainz };

// Filled in by CLI11. Each optional stays empty when its option is absent, and runImport then
// keeps the corresponding setting.
struct ImportOptions {
    std::optional<int> reader;
    bool list = false;
    bool cddb = false;
    bool musicBrainz = false;
    std::optional<std::size_t> match; // 1-based
    std::optional<std::string> tracks;
    bool secure = false;
    std::optional<std::string> out;
    bool accurateRip = false;
    std::optional<std::string> format;
    std::optional<int> offset;
    bool findOffset = false;
    bool storeOffset = false;
    bool overwrite = false;

    // --cddb wins if both flags are set; the parser already forbids --musicbrainz together with
    // --cddb.
    Lookup lookup() const { return cddb ? Lookup::Cddb : musicBrainz ? Lookup::MusicBrainz : Lookup::None; }
};

// Parses the whole text as a base-10 number in [low, high]. For example, "12x" stops at 'x' and
// gives nullopt. An overflowing value is clamped by strtol to LONG_MAX and then fails the range
// check.
std::optional<long> number(const std::string& text, long low, long high)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol leaves end at the terminating '\0' and returns 0
    // for "", which would pass when low is 0.
    if (text.empty() || *end != '\0' || n < low || n > high)
        return std::nullopt;
    return n;
}

// "1,3-5" as 0-based rows of a disc with `count` tracks; nullopt when a
// number is not a track of the disc.
std::optional<std::set<int>> trackRows(const std::string& list, int count)
{
    std::set<int> rows;
    std::size_t at = 0;
    // Using <= means a trailing comma, two commas in a row or an empty list produces an empty
    // item, which fails to parse and rejects the whole list. Tracing "1,3-5": item "1" adds row 0,
    // item "3-5" adds rows 2, 3 and 4, then at becomes 6, past the size of 5, and the loop ends.
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        // Without a dash, substr(0, npos) is the whole item and last equals first. A reversed
        // range such as "5-3", or an open one such as "3-", is rejected.
        const std::size_t dash = item.find('-');
        const auto first = number(item.substr(0, dash), 1, count);
        const auto last = dash == std::string::npos ? first : number(item.substr(dash + 1), 1, count);
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (long n = *first; n <= *last; ++n)
            rows.insert(static_cast<int>(n) - 1);
        at = comma + 1;
    }
    return rows;
}

// Messages at the terminal; remembers whether one was an error.
class ImportPrompter final : public base::Prompter {
public:
    // errorShown latches once any error-icon message has been shown; runImport checks it after the
    // lookup.
    explicit ImportPrompter(TerminalLine& line) : line_(line) {}
    base::Answer ask(const std::string& text, const std::string&, base::Buttons, base::Icon icon) override
    {
        if (icon == base::Icon::Error)
            errorShown = true;
        // Error messages get an "Error: " prefix; every answer is Ok.
        line_.printError((icon == base::Icon::Error ? "Error: " : "") + text + "\n");
        return base::Answer::Ok;
    }
    bool errorShown = false;

private:
    TerminalLine& line_;
};

// The "Inexact Match" choice as a numbered list: --match, or a number typed
// at the terminal (nothing, 0 or the end of input cancels).
class TerminalChooser final : public cdimport::MatchChooser {
public:
    explicit TerminalChooser(std::optional<std::size_t> match) : match_(match) {}
    std::optional<std::size_t> choose(const cdimport::MatchChoice& choice) override
    {
        std::printf("%s:\n", choice.caption.c_str());
        for (std::size_t i = 0; i < choice.rows.size(); ++i) {
            std::printf("  %zu.", i + 1);
            // A row shorter or longer than the column list prints only the cells that have a
            // heading.
            for (std::size_t c = 0; c < choice.rows[i].size() && c < choice.columns.size(); ++c)
                std::printf("  %s: %s", choice.columns[c].c_str(), choice.rows[i][c].c_str());
            std::printf("\n");
        }
        std::size_t picked = 0;
        // --match is taken as given: a number beyond the candidate count cancels instead of being
        // clamped. For example, with 3 rows, --match 5 prints "No candidate chosen".
        if (match_) {
            picked = *match_;
        } else {
            std::printf("Choose 1-%zu (0 cancels): ", choice.rows.size());
            std::fflush(stdout);
            std::string line;
            if (std::getline(std::cin, line))
                picked = static_cast<std::size_t>(number(line, 0, 1000).value_or(0));
        }
        if (picked == 0 || picked > choice.rows.size()) {
            std::printf("No candidate chosen.\n");
            return std::nullopt;
        }
        // Converts the 1-based choice to the controller's 0-based row.
        return picked - 1;
    }

private:
    std::optional<std::size_t> match_;
};

// The lookup's progress texts, and the wait for a reader spinning its disc
// up, each once.
class LookupProgress final : public base::ViewObserver<cdimport::ImportView> {
public:
    LookupProgress(TerminalLine& line, const base::TextLookup& texts)
        : line_(line), waiting_(texts.text(cdimport::kTextWaitingForDrive))
    {
    }
    void viewChanged(const cdimport::ImportView& view) override
    {
        // A status is printed while the commands are disabled and the drive is not busy, or when
        // it is the waiting-for-drive text, and only if it differs from the last status seen.
        if (((!view.commandsEnabled && !view.driveBusy) || view.status == waiting_) && view.status != shown_)
            line_.printError(view.status + "\n");
        // Updated on every change, printed or not, so an unchanged status is never repeated.
        shown_ = view.status;
    }
    // Read by runLookup to know when the lookup window has closed after a cancel.
    void closeView(bool) override { closed = true; }
    bool closed = false;

private:
    TerminalLine& line_;
    std::string waiting_;
    std::string shown_;
};

// The log window and the main window of an extraction: checksum lines on
// standard output, errors on standard error, the files written counted.
class ExtractionLog final : public base::Notifier {
public:
    explicit ExtractionLog(TerminalLine& line) : line_(line) {}
    void post(base::Message m) override
    {
        // Queued-file messages are only counted; the count gives the "files written" total.
        if (m.id == layout::kMsgQueueExtractedFile) {
            ++filesWritten;
        } else if (m.id == base::kMsgLogLine) {
            // wParam carries the log kind. Error lines go to standard error; any other line first
            // ends the progress line, so the output to standard output does not run into the
            // redrawn line.
            if (m.wParam == static_cast<std::int64_t>(base::LogKind::Error)) {
                line_.printError(m.text + "\n");
            } else {
                line_.end();
                std::printf("%s\n", m.text.c_str());
            }
        }
    }
    void send(base::Message m) override { post(std::move(m)); }
    int filesWritten = 0;

private:
    TerminalLine& line_;
};

// One progress line per track, redrawn as the whole extraction's percentage
// moves: the track's place in the job, its title, the percentage, the speed
// as a multiple of real time and the time still to go.
class ExtractionProgress final : public base::ViewObserver<cdimport::ExtractionView> {
public:
    ExtractionProgress(TerminalLine& line, const cdimport::ExtractionController& controller)
        : line_(line), controller_(controller)
    {
    }
    void viewChanged(const cdimport::ExtractionView& view) override
    {
        const int row = controller_.currentRow();
        // Nothing is drawn before a track is current, and nothing is redrawn while both the row
        // and the percentage text are unchanged.
        if (row < 0 || (row == row_ && view.percentText == percent_))
            return;
        // A new row ends the previous track's line, so each track keeps its last progress line,
        // and place_ counts tracks started, starting at 1.
        if (row != row_) {
            line_.end();
            row_ = row;
            ++place_;
        }
        percent_ = view.percentText;
        const std::int64_t elapsed = controller_.elapsedMilliseconds();
        // perMille is the progress of the whole job, so the audio done is that fraction of
        // totalBlocks, turned into seconds by kFramesPerSecond. The speed is that duration over
        // the elapsed seconds: for example, 300 s of audio read in 60,000 ms gives "5.0x".
        const double audioSeconds =
            static_cast<double>(controller_.job().totalBlocks()) * view.perMille / 1000.0 / disc::kFramesPerSecond;
        char speed[32] = "";
        char remaining[32] = "";
        if (elapsed > 0)
            std::snprintf(speed, sizeof speed, "  %.1fx", audioSeconds * 1000.0 / static_cast<double>(elapsed));
        if (view.perMille > 0) {
            // The seconds left, taken as elapsed time scaled by the part still to do over the part
            // done. For example, 60,000 ms at 250 per mille gives 60000 × 750 / 250 / 1000 = 180
            // s, shown as "03:00 to go".
            const std::int64_t left = elapsed * (1000 - view.perMille) / view.perMille / 1000;
            std::snprintf(remaining, sizeof remaining, "  %02d:%02d to go", static_cast<int>(left / 60),
                          static_cast<int>(left % 60));
        }
        char text[512];
        // snprintf cuts a long title at the end of the 512-byte buffer.
        std::snprintf(text, sizeof text, "[%d/%zu] %02d %s  %s%s%s   ", place_, controller_.job().tracks.size(),
                      row + 1, view.currentTrack.c_str(), view.percentText.c_str(), speed, remaining);
        line_.show(text, true);
    }
    void closeView(bool) override { line_.end(); }

private:
    TerminalLine& line_;
    const cdimport::ExtractionController& controller_;
    int row_ = -1;
    int place_ = 0;
    std::string percent_;
};

// Runs the extraction as the "Extracting Audio Track" dialog does; the first
// Ctrl-C cancels it.
class TerminalExtraction final : public cdimport::ExtractionRunner {
public:
    // Keeps references only, so the texts, prompter, line and interrupt guard must outlive it;
    // runImport creates all of them first.
    TerminalExtraction(const base::TextLookup& texts, base::Prompter& prompter, TerminalLine& line,
                       const InterruptGuard& interrupt)
        : texts_(texts), prompter_(prompter), line_(line), interrupt_(interrupt)
    {
    }

    // Each run has its own queue, log and controller; the results are copied into the public
    // fields after the loop because these locals end with the call.
    void runExtraction(cdimport::ExtractJob job) override
    {
        base::MessageQueue messages;
        ExtractionLog log(line_);
        cdimport::ExtractionController controller(std::move(job), {texts_, prompter_, messages, &log, &log});
        ExtractionProgress progress(line_, controller);
        controller.setObserver(&progress);
        controller.start();
        using State = cdimport::ExtractionController::State;
        // A cancel is always accepted and presses Cancel. The loop keeps going while the
        // controller is running or any worker still runs, so a cancelled extraction is still
        // waited for until it stops.
        pumpUntilDone(messages, interrupt_,
                      {.handle = [&](const base::Message& m) { controller.handle(m); },
                       .running = [&] { return controller.state() == State::Running || controller.workersRunning(); },
                       .cancel =
                           [&] {
                               controller.pressCancel();
                               return true;
                           },
                       .interruptsBefore = interrupt_.count()});
        line_.end();
        state = controller.state();
        filesWritten = log.filesWritten;
        verification = controller.verification();
    }

    // Stays Idle unless a run stores its final state; runImport's switch treats Idle as a failure.
    cdimport::ExtractionController::State state = cdimport::ExtractionController::State::Idle;
    int filesWritten = 0;
    std::optional<cdimport::RipSummary> verification;

private:
    const base::TextLookup& texts_;
    base::Prompter& prompter_;
    TerminalLine& line_;
    const InterruptGuard& interrupt_;
};

void printNames(const char* source, const cdimport::DiscNames& names)
{
    // Prints nothing for a source with no names; track indexes are 0-based and shown 1-based.
    if (names.empty())
        return;
    std::printf("Names from %s:\n", source);
    if (!names.artist.empty())
        std::printf("  Artist: %s\n", names.artist.c_str());
    if (!names.album.empty())
        std::printf("  Album: %s\n", names.album.c_str());
    for (const auto& [index, title] : names.trackTitles)
        std::printf("  %02d  %s\n", index + 1, title.c_str());
}

void printDisc(const cdimport::ImportController& controller)
{
    // Dereferences the TOC without a check; runImport calls this only after confirming the TOC
    // exists.
    const cdimport::DiscToc& toc = *controller.toc();
    std::printf("%s\n", controller.view().caption.c_str());
    for (const cdimport::ImportRow& row : controller.view().rows)
        std::printf("  %s  %s  %s\n", row.number.c_str(), row.length.c_str(), row.title.c_str());
    std::printf("CD-player ID: %x\n", static_cast<unsigned>(controller.cdPlayerId()));
    std::printf("CDDB disc ID: %08x\n", static_cast<unsigned>(cdimport::cddbDisc(toc).discId));
    const auto musicBrainz = cdimport::musicBrainzDiscId(toc);
    std::printf("MusicBrainz disc ID: %s\n", musicBrainz ? musicBrainz->id.c_str() : "(no audio track)");
    printNames("Cdplayer.ini", controller.cdPlayerNames());
    printNames("CD-TEXT", controller.cdTextNames());
}

// Runs the lookup to its end; false when it was cancelled by Ctrl-C.
bool runLookup(cdimport::ImportController& controller, Lookup lookup, base::MessageQueue& messages,
               const InterruptGuard& interrupt, const LookupProgress& progress)
{
    if (lookup == Lookup::Cddb)
        controller.queryCddb();
    else
        controller.queryMusicBrainz();
    // Once closing, the loop ends when the window has closed.
    bool closing = false;
    // The loop ends when the lookup and its workers are done, or, after a Ctrl-C, once the window
    // has reported it closed.
    pumpUntilDone(messages, interrupt,
                  {.handle = [&](const base::Message& m) { controller.handle(m); },
                   .running =
                       [&] {
                           return !(closing && progress.closed)
                               && (controller.lookupRunning() || controller.workersRunning());
                       },
                   .cancel =
                       [&] {
                           closing = true;
                           controller.pressClose();
                           return true;
                       }});
    // closing is set only by the cancel path, so a true result means the lookup ran to its end.
    return !closing;
}

// --find-offset: the drive's read offset from the AccurateRip database;
// with --store-offset it becomes the setting "ReadOffset".
int runFindOffset(cdimport::ImportController& controller, app::Application& application,
                  const ImportOptions& options, const InterruptGuard& interrupt)
{
    const base::TextLookup& texts = application.texts();
    const cdimport::AccurateRipServer server = cdimport::accurateRipServerOf(controller.settings());
    std::fprintf(stderr, "%s\n", texts.text(cdimport::kTextFindingOffset).c_str());
    base::ManualResetEvent stop;
    std::atomic<bool> done{false};
    // Ctrl-C ends the search at its next read.
    std::thread watch([&] {
        while (!done && interrupt.count() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done)
            stop.set();
    });
    const cdimport::OffsetSearch search = cdimport::findDriveOffset(*controller.transport(), *controller.toc(), server, &stop);
    // done is set before the join, so the watcher leaves its loop and never outlives the stop
    // event and the flag it reads.
    done = true;
    watch.join();
    using O = cdimport::OffsetSearch::Outcome;
    // A search stopped by Ctrl-C exits with kExitInterrupted and prints nothing.
    if (search.outcome == O::Cancelled)
        return kExitInterrupted;
    const std::string said = cdimport::offsetSearchText(search, texts);
    if (search.outcome != O::Found) {
        std::fprintf(stderr, "%s\n", said.c_str());
        return kExitFailed;
    }
    std::printf("%s\n", said.c_str());
    if (options.storeOffset) {
        // The found offset replaces the setting only with --store-offset; a failed save gives exit
        // status 1.
        application.settings().readOffset = search.finding->offset;
        std::string error;
        if (!application.saveSettings(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kExitFailed;
        }
    }
    return kExitDone;
}

int runImport(const CLI::App& command, const ImportOptions& options, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const app::AppPaths& paths = application->paths();
    const app::Settings& settings = application->settings();
    const base::TextLookup& texts = application->texts();

    // The settings are the base; each command-line option given overrides one of them.
    cdimport::ImportSettings importSettings = app::importSettingsFrom(settings, paths);
    if (options.reader)
        importSettings.reader = *options.reader;
    if (options.secure)
        importSettings.secure = true;
    if (options.out)
        importSettings.tempDir = *options.out;
    if (options.accurateRip)
        importSettings.accurateRip = true;
    // Any value other than "flac" means WAVE; the parser allows only wav and flac.
    if (options.format)
        importSettings.format = *options.format == "flac" ? cdimport::TrackFormat::Flac : cdimport::TrackFormat::Wave;
    if (options.offset)
        importSettings.readOffset = *options.offset;
    // Always decided by the flag: without --overwrite, existing track files are refused, whatever
    // the settings say.
    importSettings.existingFiles = options.overwrite ? cdimport::ExistingFile::Overwrite : cdimport::ExistingFile::Refuse;

    TerminalLine line;
    ImportPrompter prompter(line);
    TerminalChooser chooser(options.match);
    base::MessageQueue messages;
    InterruptGuard interrupt;
    cdimport::RequestSpacing spacing(base::makeSystemPacer());
    cdimport::ImportController controller(
        importSettings, {texts, prompter, messages, chooser, spacing,
                         device::promptingTransportMaker(app::transportSettingsFor(settings, paths), texts)});
    LookupProgress progress(line, texts);
    controller.setObserver(&progress);
    controller.open();
    // Waits for the open to finish, so that the transport and the TOC below reflect the disc.
    cdimport::waitForDriveJob(controller, messages);
    const device::ScsiTransport* transport = controller.transport();
    if (!transport || !transport->currentEntry()) {
        std::fprintf(stderr, "No CD device found.\n");
        return kExitFailed;
    }
    std::printf("Reader %d: %s\n", transport->currentIndex(),
                controller.view().devices[static_cast<std::size_t>(transport->currentIndex())].c_str());
    if (!controller.toc()) {
        // Without a TOC, the controller's status text is printed as the reason.
        std::fprintf(stderr, "%s\n", controller.view().status.c_str());
        return kExitFailed;
    }
    printDisc(controller);
    // --find-offset ends the command here: no lookup and no extraction follow.
    if (options.findOffset)
        return runFindOffset(controller, *application, options, interrupt);

    if (options.lookup() != Lookup::None) {
        if (!runLookup(controller, options.lookup(), messages, interrupt, progress))
            return kExitInterrupted;
        // Any error message shown so far, during the open or the lookup, fails the command even
        // though the lookup ran to its end.
        if (prompter.errorShown)
            return kExitFailed;
        printNames(options.cddb ? "CDDB" : "MusicBrainz", controller.names());
    }
    if (options.list)
        return kExitDone;

    const int count = controller.toc()->trackCount();
    std::set<int> rows;
    if (options.tracks) {
        const auto chosen = trackRows(*options.tracks, count);
        if (!chosen)
            return argumentError(command, "--tracks names tracks 1 to " + std::to_string(count) + ", as in 1,3-5");
        rows = *chosen;
    } else {
        for (int i = 0; i < count; ++i)
            rows.insert(i);
    }
    // Only the rows checked here are extracted; the default is every track.
    for (int row : rows)
        controller.setChecked(row, true);

    TerminalExtraction extraction(texts, prompter, line, interrupt);
    controller.extract(extraction);
    // Waits for the drive job that runs the extraction, so the results stored in extraction are
    // final.
    cdimport::waitForDriveJob(controller, messages);
    switch (extraction.state) {
    case cdimport::ExtractionController::State::Finished:
        std::printf("%d files written to %s.\n", extraction.filesWritten, controller.settings().tempDir.c_str());
        // A track that does not match the database fails the rip (its file stays; the log says why).
        if (extraction.verification && extraction.verification->mismatched > 0)
            return kExitFailed;
        return kExitDone;
    case cdimport::ExtractionController::State::Cancelled:
        std::fprintf(stderr, "The extraction was cancelled.\n");
        // The exit status depends on whether a Ctrl-C was counted.
        return failedStatus(interrupt.count() != 0);
    default:
        return kExitFailed;
    }
}

} // namespace

Command defineImport(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("import", "name and extract the tracks of an audio CD");
    command.footer("Without --list every chosen track is extracted to DIR/DISC#<ID>/<title>.wav (or .flac),\n"
                   "with a .cue and a .log of the rip beside the files.\n"
                   "Exit status: 0 done, 1 failed (or a track not accurate), 2 wrong command line,\n"
                   "130 interrupted by Ctrl-C.");
    // Shared with the action, which reads the options after parsing has filled them in.
    auto options = std::make_shared<ImportOptions>();
    command.add_option("--reader", options->reader, "the CD device by its number (default: the setting nCDReader)")
        ->type_name("N")
        ->check(CLI::Range(0, 255));
    CLI::Option* list =
        command.add_flag("--list", options->list, "show the disc, its IDs and the names found, extract nothing");
    CLI::Option* cddb = command.add_flag("--cddb", options->cddb, "name the tracks from the CDDB server of the settings");
    command.add_flag("--musicbrainz", options->musicBrainz, "name the tracks from MusicBrainz")->excludes(cddb);
    command.add_option("--match", options->match, "take candidate N when the server offers several (else asked)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000));
    command.add_option("--tracks", options->tracks, "the tracks to extract, by number, as in 1,3-5 (default: all)")
        ->type_name("LIST")
        ->excludes(list);
    command.add_flag("--secure", options->secure, "read every block until two reads agree")->excludes(list);
    command.add_option("--out", options->out, "the folder for the DISC#<ID> folder (default: the setting TempDir)")
        ->type_name("DIR")
        ->excludes(list);
    command.add_flag("--accuraterip", options->accurateRip, "verify every track against the AccurateRip database")
        ->excludes(list);
    command.add_option("--format", options->format, "the files' format (default: the setting ExtractFormat)")
        ->type_name("wav|flac")
        ->check(CLI::IsMember({"wav", "flac"}))
        ->excludes(list);
    command.add_option("--offset", options->offset, "the drive's read offset in samples (default: the setting ReadOffset)")
        ->type_name("N")
        ->check(CLI::Range(-cdimport::kMaxReadOffset, cdimport::kMaxReadOffset))
        ->excludes(list);
    CLI::Option* findOffset = command.add_flag(
        "--find-offset", options->findOffset, "find the drive's read offset with a disc the AccurateRip database knows")
        ->excludes(list);
    // needs makes the parser refuse --store-offset without --find-offset.
    command.add_flag("--store-offset", options->storeOffset, "with --find-offset: store the offset as ReadOffset")
        ->needs(findOffset);
    command.add_flag("--overwrite", options->overwrite, "replace track files that exist (else the extraction refuses)")
        ->excludes(list);
    return {&command, [options, parser = &command](const StartOptions& start) {
                // Checked here rather than by the parser because --match is valid with either of
                // two lookup flags; this yields the same argument error status as a parser error.
                if (options->match && options->lookup() == Lookup::None)
                    return argumentError(*parser, "--match needs --cddb or --musicbrainz");
                return runImport(*parser, *options, start);
            }};
}

} // namespace cli
