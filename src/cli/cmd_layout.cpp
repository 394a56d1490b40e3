#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_start.h"
#include "cli/commands.h"
#include "cli/layout_arguments.h"
#include "layout/file_inspection.h"
#include "layout/layout_messages.h"
#include "layout/playlist_format.h"
#include "layout/playlist_writer.h"

// sonatrix-cli layout save OUT.m3u|OUT.m3u8|OUT.pls FILE...: writes the CD
// layout of the files (playlists among them stand for their entries) as the
// desktop program's Save does, every file inspected as adding it would.
namespace cli {

namespace {

constexpr const char* kUsage = "Usage: sonatrix-cli layout save OUT.m3u|OUT.m3u8|OUT.pls FILE...\n";

void printError(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

int runLayout(const Args& args)
{
    if (args.size() < 3 || args[0] != "save" || !layout::isPlaylist(args[1])) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return 1;
    const base::TextLookup& texts = application->texts();

    std::vector<std::string> files;
    if (!expandPlaylists({args.begin() + 2, args.end()}, texts, files))
        return 1;
    std::vector<layout::TrackItem> tracks;
    for (const std::string& file : files) {
        layout::AddRequest request;
        request.path = std::filesystem::absolute(file).string();
        layout::InspectionResult inspected =
            layout::inspectFile(request, texts, application->settings().mp3DecoderWatchDog);
        if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
            printError(inspected.outcome == layout::InspectionResult::Outcome::Failed
                           ? inspected.error
                           : texts.format(layout::kTextUnsupportedFormat, request.path.c_str()));
            return 1;
        }
        tracks.push_back(std::move(inspected.item));
    }
    std::vector<const layout::TrackItem*> items;
    for (const layout::TrackItem& track : tracks)
        items.push_back(&track);
    if (!layout::writePlaylist(args[1], texts, items)) {
        printError(texts.format(layout::kTextCantCreateFile, args[1].c_str()));
        return 1;
    }
    return 0;
}

} // namespace cli
