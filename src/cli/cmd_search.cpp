/*
 * Runs the search pane's folder search from the command line and prints each result row as soon as
 * it is found. runSearch starts the application and feeds a message queue and a terminal prompter
 * into a search controller. It starts the search, then handles queued messages until the
 * controller is neither searching nor running workers. Rows added while a message is handled are
 * printed right after it, and the count line comes last. The queue closer is declared after the
 * controller, so the queue is closed before the controller is destroyed.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/message_queue.h"
#include "cli/burn_terminal.h"
#include "cli/cli_messages.h"
#include "cli/command_start.h"
#include "cli/command_line.h"
#include "cli/command_loop.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "layout/layout_messages.h"
#include "layout/search_controller.h"

// sonatrix-cli search FOLDER [--text T] [--in all|title|artist]: the search
// pane's folder search. Each candidate is printed as the search list shows
// it, then the number found.
namespace cli {

namespace {

struct SearchOptions {
    std::string folder;
    std::string text;
    std::string scope = "all";

    // Only "title" and "artist" are told apart; every other value, including the default "all",
    // maps to All.
    layout::SearchScope searchScope() const
    {
        return scope == "title" ? layout::SearchScope::Title
            : scope == "artist" ? layout::SearchScope::Artist
                                : layout::SearchScope::All;
    }
};

// A row of the search list: length, title, artist, album and location.
void printRow(const layout::TrackListModel& list, std::size_t row)
{
    using layout::Column;
    // The fields are separated by tabs, so the output can be split by column; each field is the
    // text the search list would show.
    std::printf("%s\t%s\t%s\t%s\t%s\n", list.columnText(row, Column::Length).c_str(),
                list.columnText(row, Column::Title).c_str(), list.columnText(row, Column::Artist).c_str(),
                list.columnText(row, Column::Album).c_str(), list.columnText(row, Column::Location).c_str());
    // Flushing after each row makes rows appear as they are found, even when stdout is a pipe and
    // fully buffered.
    std::fflush(stdout);
}

// Releases a search waiting on a row before the controller stops it.
class QueueCloser {
public:
    explicit QueueCloser(base::MessageQueue& queue) : queue_(queue) {}
    ~QueueCloser() { queue_.close(); }
    QueueCloser(const QueueCloser&) = delete;
    QueueCloser& operator=(const QueueCloser&) = delete;

private:
    base::MessageQueue& queue_;
};

int runSearch(const SearchOptions& options, const StartOptions& start)
{
    // A null application means startCommand has already printed the reason, so the command only
    // returns status 1.
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    TerminalLine line;
    TerminalPrompter prompter(line, FlagAnswer::None, {});

    base::MessageQueue messages;
    layout::SearchController search(texts, messages, prompter, nullptr);
    // Locals are destroyed in reverse order, so this closer closes the queue before the
    // controller's destructor runs.
    const QueueCloser closer(messages);
    search.setListFiles(false);
    // An empty FOLDER is passed on as an empty string. Any other folder is resolved against the
    // current directory, so the controller gets an absolute path.
    search.folderSelected(options.folder.empty() ? std::string() : std::filesystem::absolute(options.folder).string());
    // The guard is installed after setup and resets the count, so only Ctrl-C pressed from here on
    // can cancel the search.
    InterruptGuard interrupt;
    // A false return means the search never started, and the command ends with status 1.
    if (!search.searchNow(options.text, options.searchScope()))
        return kExitFailed;

    const layout::TrackListModel& list = search.results();
    // Each row is printed as it is found.
    const auto handle = [&](const base::Message& m) {
        // The row count taken before the message is handled marks where new rows begin: 5 rows
        // before and 8 after prints rows 5, 6 and 7.
        const std::size_t rows = list.rowCount();
        search.handle(m);
        for (std::size_t row = rows; row < list.rowCount(); ++row)
            printRow(list, row);
    };
    // stopped is true only when a Ctrl-C reached cancel during the loop.
    const bool stopped = pumpUntilDone(messages, interrupt,
                                       {.handle = handle,
                                        .running = [&] { return search.view().searching || search.workersRunning(); },
                                        .cancel =
                                            [&] {
                                                search.stopSearch();
                                                // cancel always reports success, so the first Ctrl-C
                                                // is the only one passed on and the stop is never
                                                // retried.
                                                return true;
                                            }});
    // The count is printed after an interrupt too, so a partial search still reports how many
    // files it found.
    std::printf("%s\n", texts.format(kTextFilesFound, static_cast<int>(search.found())).c_str());
    if (stopped)
        return kExitInterrupted;
    // Status 0 when at least one file was found and 1 when none was, matching the footer's exit
    // statuses.
    return search.found() > 0 ? kExitDone : kExitFailed;
}

} // namespace

Command defineSearch(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand(
        "search", "search a folder and its subfolders for MP3, FLAC, Ogg Vorbis, Opus and AIFF files");
    command.footer("Exit status: 0 files found, 1 none found, 2 wrong command line, 130 interrupted by Ctrl-C.");
    // The options are shared between the CLI11 bindings, which fill them during the parse, and the
    // run closure, which reads them afterwards.
    auto options = std::make_shared<SearchOptions>();
    command.add_option("FOLDER", options->folder, "the folder to search")->required()->type_name("");
    command.add_option("--text", options->text, "the text to look for (default: every file)")->type_name("T");
    command.add_option("--in", options->scope, "where to look for the text")
        ->type_name("all|title|artist")
        ->check(CLI::IsMember({"all", "title", "artist"}));
    return {&command, [options](const StartOptions& start) { return runSearch(*options, start); }};
}

} // namespace cli
