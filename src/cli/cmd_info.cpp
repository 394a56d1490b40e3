/*
 * Implements the info sub-command. defineInfo registers it and collects the file arguments into a
 * shared vector, and the returned callback hands that vector to runInfo once parsing is done.
 * runInfo starts the application and inspects each path in turn. It prints either the track's
 * fields through printItem or an error block through printError. A failing file does not stop the
 * rest, and the exit status only records whether any file failed.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/file_type.h"
#include "cli/command_start.h"
#include "app/language_files.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "layout/file_inspection.h"
#include "layout/track_item.h"
#include "layout/layout_messages.h"

namespace cli {

namespace {

void printItem(const layout::TrackItem& item)
{
    std::printf("%s\n", item.path.c_str());
    std::printf("  title:       %s\n", item.title.c_str());
    std::printf("  artist:      %s\n", item.artist.c_str());
    std::printf("  album:       %s\n", item.album.c_str());
    std::printf("  byte length: %u\n", item.byteLength);
    // The clock text is derived from the byte count alone, so when lengthExact is false the line
    // is marked as estimated rather than shown as if measured.
    std::printf("  length:      %s%s\n", layout::lengthClock(item.byteLength).c_str(),
                item.lengthExact ? "" : " (estimated)");
    std::printf("  file type:   %d (%s)\n", static_cast<int>(item.fileType), audio::fileTypeName(item.fileType));
    std::printf("  stereo:      %d\n", item.stereo ? 1 : 0);
    std::printf("  sample rate: %u\n", item.sampleRate);
    std::printf("  format:      %s\n", item.formatDescription.c_str());
}

void printError(const std::string& path, const std::string& error)
{
    // Errors go to stdout like the fields, so the blocks stay in file order. A newline is added
    // only when the text lacks one, which also covers an empty error.
    std::printf("%s\n  error: %s", path.c_str(), error.c_str());
    if (error.empty() || error.back() != '\n')
        std::printf("\n");
}

// Inspects each file as adding it to the CD layout would (the inspector is
// chosen by extension in layout::inspectFile) and prints the fields of the
// track it would become, or its error text.
int runInfo(const std::vector<std::string>& files, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    // Read once from the settings and passed to every inspection, so all files get the same
    // decoder watchdog.
    const long watchdog = application->settings().mp3DecoderWatchDog;
    bool anyFailed = false;
    for (const std::string& path : files) {
        layout::AddRequest request;
        request.path = path;
        layout::InspectionResult result = layout::inspectFile(request, texts, watchdog);
        switch (result.outcome) {
        case layout::InspectionResult::Outcome::Added:
            printItem(result.item);
            break;
        case layout::InspectionResult::Outcome::Failed:
            printError(path, result.error);
            // The flag is only remembered; the loop goes on so every remaining file is still
            // reported.
            anyFailed = true;
            break;
        case layout::InspectionResult::Outcome::Skipped:
            // The add queue passes over a name that is only an extension.
            printError(path, texts.format(layout::kTextUnsupportedFormat, path.c_str()));
            anyFailed = true;
            break;
        }
    }
    return anyFailed ? kExitFailed : kExitDone;
}

} // namespace

Command defineInfo(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("info", "show what each file would add to the CD layout");
    command.footer("Exit status: 0 every file can be added, 1 a file cannot, 2 wrong command line.");
    // Shared so the vector outlives this function: CLI11 fills it while parsing, and the callback
    // reads it later when the command runs.
    auto files = std::make_shared<std::vector<std::string>>();
    addFiles(command, *files, "an audio file");
    return {&command, [files](const StartOptions& start) { return runInfo(*files, start); }};
}

} // namespace cli
