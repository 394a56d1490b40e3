/*
 * Turns command-line arguments into layout rows the way the layout adds them. Playlists are
 * replaced by their entries, cue sheets by their album's tracks, and every other file is inspected
 * on its own. A file that cannot be a track is reported and skipped, so the remaining files are
 * still checked, and the caller learns of it through a false return. The album title and performer
 * helpers read the first row that has cue data.
 */
#include "cli/layout_arguments.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "audio/audio_messages.h"
#include "layout/cue_album.h"
#include "layout/file_inspection.h"
#include "layout/layout_messages.h"
#include "layout/playlist_format.h"
#include "layout/playlist_reader.h"

namespace cli {

bool expandPlaylists(const std::vector<std::string>& arguments, const base::TextLookup& texts,
                     std::vector<std::string>& files)
{
    // The order of the arguments is kept and each playlist's entries are spliced in at its place.
    // An entry that is itself a playlist stays a plain file.
    for (const std::string& argument : arguments) {
        if (!layout::isPlaylist(argument)) {
            files.push_back(argument);
            continue;
        }
        std::optional<std::vector<std::string>> entries = layout::readPlaylist(argument);
        // An unreadable playlist stops the expansion at once, unlike a bad file in layoutRows.
        if (!entries) {
            std::fprintf(stderr, "%s", texts.format(audio::kTextCantOpenFileLine, argument.c_str()).c_str());
            return false;
        }
        files.insert(files.end(), entries->begin(), entries->end());
    }
    return true;
}

namespace {

void printError(const std::string& path, std::string error)
{
    // Trailing line breaks are stripped so that each error ends with exactly one newline.
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
        error.pop_back();
    // The path is prefixed only when the message does not already contain it.
    if (error.find(path) == std::string::npos)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    else
        std::fprintf(stderr, "%s\n", error.c_str());
}

const layout::CueTrackInfo* firstCue(const std::vector<layout::TrackItem>& rows)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [](const layout::TrackItem& r) { return r.cue.has_value(); });
    // The pointer refers into rows and is valid only while rows is unchanged.
    return found == rows.end() ? nullptr : &*found->cue;
}

} // namespace

bool layoutRows(const std::vector<std::string>& arguments, const base::TextLookup& texts, long mp3Watchdog,
                std::vector<layout::TrackItem>& rows)
{
    std::vector<std::string> files;
    if (!expandPlaylists(arguments, texts, files))
        return false;
    const auto inspect = [&](const layout::AddRequest& request) {
        return layout::inspectFile(request, texts, mp3Watchdog);
    };
    bool ok = true;
    for (const std::string& file : files) {
        // Making the path absolute and normalized gives cue detection, inspection and messages the
        // same form of the path.
        const std::string path = std::filesystem::absolute(file).lexically_normal().string();
        if (layout::isCueFileName(path)) {
            // The album's files are inspected with the same watchdog through inspect; a failed
            // album adds no rows.
            layout::CueAlbumResult album = layout::readCueAlbum(path, texts, inspect);
            if (!album.ok()) {
                printError(path, album.error);
                ok = false;
                continue;
            }
            rows.insert(rows.end(), album.rows.begin(), album.rows.end());
            continue;
        }
        layout::AddRequest request;
        request.path = path;
        layout::InspectionResult inspected = inspect(request);
        // Every outcome other than Added and Failed is reported as an unsupported format.
        if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
            printError(path, inspected.outcome == layout::InspectionResult::Outcome::Failed
                                 ? inspected.error
                                 : texts.format(layout::kTextUnsupportedFormat, path.c_str()));
            ok = false;
            continue;
        }
        rows.push_back(std::move(inspected.item));
    }
    return ok;
}

std::string cueAlbumTitle(const std::vector<layout::TrackItem>& rows, const std::string& fallback)
{
    const layout::CueTrackInfo* cue = firstCue(rows);
    // A cue sheet with an empty album title also falls back to the given value.
    return cue && !cue->albumTitle.empty() ? cue->albumTitle : fallback;
}

std::string cueAlbumPerformer(const std::vector<layout::TrackItem>& rows, const std::string& fallback)
{
    const layout::CueTrackInfo* cue = firstCue(rows);
    return cue && !cue->albumPerformer.empty() ? cue->albumPerformer : fallback;
}

} // namespace cli
