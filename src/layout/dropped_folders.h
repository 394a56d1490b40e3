#pragma once
#include <string>
#include <vector>

namespace layout {

// The files a drop on the track list stands for, in drop order: a dropped
// file stays as it is; a dropped folder becomes the supported audio files in
// it and in its subfolders, sorted by path. Hidden files and folders are left
// out, links to folders are not followed, and unreadable folders are skipped.
std::vector<std::string> expandDroppedFolders(const std::vector<std::string>& paths);

} // namespace layout
