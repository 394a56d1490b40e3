#pragma once
#include <string>
#include <string_view>

namespace base {

// The outcome of a file system step: success, or the system's reason
// (strerror) for the failure. It must be looked at.
struct [[nodiscard]] WriteOutcome {
    std::string error; // empty on success

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
    static WriteOutcome failed(int errorNumber);
};

// The file that path names once every symbolic link on the way is followed
// (a link in the final component, again and again, relative links against
// their own folder). A link to nothing names the file it points to, which a
// write creates. Path itself when it is no link, and a link when the links
// loop (which writeFileDurably refuses).
std::string linkTarget(const std::string& path);

// Replaces the file at path with bytes: they are written to a new file beside
// it, flushed to the disk and renamed over the old one, so that a crash or a
// full disk never leaves half a file and the old one stays until the new one
// is complete. A symbolic link is written through: its target is replaced
// and the link stays. An existing file keeps its permissions. Succeeds only
// when the file system confirmed every step.
WriteOutcome writeFileDurably(const std::string& path, std::string_view bytes);

// Flushes the folder that holds path, so that a file created or renamed in
// it survives a crash.
WriteOutcome syncFolderOf(const std::string& path);

} // namespace base
