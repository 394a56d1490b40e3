#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "base/message_queue.h"
#include "cli/burn_terminal.h"
#include "cli/cli_messages.h"
#include "cli/command_start.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "layout/layout_messages.h"
#include "layout/search_controller.h"

// sonatrix-cli search FOLDER [--text T] [--in all|title|artist]: the search
// pane's folder search. Each candidate is printed as the search list shows
// it, then the number found.
namespace cli {

namespace {

constexpr const char* kUsage = "Usage: sonatrix-cli search FOLDER [--text T] [--in all|title|artist]\n"
                               "Exit status: 0 files found, 1 none found, 130 interrupted.\n";

struct SearchOptions {
    std::string folder;
    std::string text;
    layout::SearchScope scope = layout::SearchScope::All;
};

std::optional<layout::SearchScope> scopeNamed(const std::string& name)
{
    if (name == "all")
        return layout::SearchScope::All;
    if (name == "title")
        return layout::SearchScope::Title;
    if (name == "artist")
        return layout::SearchScope::Artist;
    return std::nullopt;
}

std::optional<SearchOptions> parseOptions(const Args& args)
{
    SearchOptions o;
    bool haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--text" || a == "--in") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--text") {
                o.text = value;
            } else if (const std::optional<layout::SearchScope> scope = scopeNamed(value)) {
                o.scope = *scope;
            } else {
                return std::nullopt;
            }
        } else if (a.starts_with("-") || haveFolder) {
            return std::nullopt;
        } else {
            o.folder = a;
            haveFolder = true;
        }
    }
    if (!haveFolder)
        return std::nullopt;
    return o;
}

// A row of the search list: length, title, artist, album and location.
void printRow(const layout::TrackListModel& list, std::size_t row)
{
    using layout::Column;
    std::printf("%s\t%s\t%s\t%s\t%s\n", list.columnText(row, Column::Length).c_str(),
                list.columnText(row, Column::Title).c_str(), list.columnText(row, Column::Artist).c_str(),
                list.columnText(row, Column::Album).c_str(), list.columnText(row, Column::Location).c_str());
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

} // namespace

int runSearch(const Args& args)
{
    const std::optional<SearchOptions> options = parseOptions(args);
    if (!options) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return 1;
    const base::TextLookup& texts = application->texts();
    TerminalLine line;
    TerminalPrompter prompter(line, FlagAnswer::None, {});

    base::MessageQueue messages;
    layout::SearchController search(texts, messages, prompter, nullptr);
    const QueueCloser closer(messages);
    search.setListFiles(false);
    search.folderSelected(options->folder.empty() ? std::string() : std::filesystem::absolute(options->folder).string());
    InterruptGuard interrupt;
    if (!search.searchNow(options->text, options->scope))
        return 1;

    const layout::TrackListModel& list = search.results();
    bool stopped = false;
    while (search.view().searching || search.workersRunning()) {
        messages.dispatch(
            [&](const base::Message& m) {
                const std::size_t rows = list.rowCount();
                search.handle(m);
                for (std::size_t row = rows; row < list.rowCount(); ++row)
                    printRow(list, row);
            },
            std::chrono::milliseconds(100));
        if (interrupt.count() != 0 && !stopped) {
            stopped = true;
            search.stopSearch();
        }
    }
    std::printf("%s\n", texts.format(kTextFilesFound, static_cast<int>(search.found())).c_str());
    if (stopped)
        return 130;
    return search.found() > 0 ? 0 : 1;
}

} // namespace cli
