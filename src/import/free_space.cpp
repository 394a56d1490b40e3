/*
 * Measures the bytes free for this user on the folder's file system, climbing to the nearest
 * existing ancestor first.
 */
#include "import/free_space.h"

#include <sys/statvfs.h>

namespace cdimport {

std::optional<std::uint64_t> freeSpaceOf(const std::filesystem::path& folder)
{
    std::filesystem::path at = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code ec;
    // A missing relative path such as "out/new" climbs to "out" and then to "", which is measured
    // at the current folder.
    while (!std::filesystem::exists(at, ec) && at.has_relative_path() && at != at.parent_path())
        at = at.parent_path();
    if (at.empty())
        at = ".";
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) != 0)
        return std::nullopt;
    return std::uint64_t{info.f_bavail} * info.f_frsize;
}

} // namespace cdimport
