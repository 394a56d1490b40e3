#pragma once
#include <string>
#include <string_view>

namespace base {

// Replaces the file at path with bytes: they are written to a new file beside
// it, flushed to the disk and renamed over the old one, so that a crash or a
// full disk never leaves half a file and the old one stays until the new one
// is complete. An existing file keeps its permissions. True only when the
// file system confirmed every step.
bool writeFileDurably(const std::string& path, std::string_view bytes);

// Flushes the folder that holds path, so that a rename into it survives a crash.
void syncFolderOf(const std::string& path);

} // namespace base
