/*
 * Expands a drop list in drop order. A path that is not a folder passes through, and each folder
 * is walked recursively into its supported audio files. Sorting is per dropped folder, so files
 * from separate folders keep the order in which the folders were dropped.
 */
#include "layout/dropped_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "layout/file_inspection.h"

namespace layout {

namespace {

namespace fs = std::filesystem;

bool isHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// The supported audio files under a folder, sorted by path.
std::vector<std::string> audioFilesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // With skip_permission_denied an unreadable subfolder is passed over. Any other error reported
    // in ec ends the walk, keeping the files found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (isHidden(entry.path())) {
            // A hidden folder is neither listed nor descended into.
            if (entry.is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file(ec) && isSupportedAudioFile(entry.path().string()))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<std::string> expandDroppedFolders(const std::vector<std::string>& paths)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code ec;
        // A path that is not a folder, including one that does not exist, is kept so that
        // inspection reports it.
        if (!fs::is_directory(path, ec)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found = audioFilesUnder(path);
        files.insert(files.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return files;
}

} // namespace layout
