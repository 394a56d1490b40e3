/*
 * Names a rip's files and moves them into place: withExtension and freeName pick names that still
 * fit kMaxFileNameBytes once ".part" is added, partPath gives the temporary file beside the final
 * one, and publishPart renames it and syncs its folder.
 */
#include "import/rip_files.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/durable_file.h"
#include "base/text_util.h"
#include "import/track_file_names.h"

namespace cdimport {

namespace {

std::string_view stem(std::string_view name)
{
    // A dot at index 0 (a name like ".wav") is no extension, so the whole name is the stem.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::string withExtension(std::string_view wavName, std::string_view extension)
{
    // With ".flac" the stem keeps at most 255 − 5 − 5 = 245 bytes.
    const std::size_t room = kMaxFileNameBytes - extension.size() - kPartSuffix.size();
    return base::cutUtf8(stem(wavName), room) + std::string(extension);
}

std::string freeName(const std::filesystem::path& folder, std::string_view name, const std::set<std::string>& taken)
{
    std::error_code ignored;
    auto free = [&](const std::string& candidate) {
        // exists returns false when its check fails, so a name whose check errs counts as free.
        return taken.count(candidate) == 0 && !std::filesystem::exists(folder / candidate, ignored);
    };
    if (free(std::string(name)))
        return std::string(name);
    const std::string_view base = stem(name);
    const std::string_view extension = name.substr(base.size());
    for (int copy = 2;; ++copy) {
        const std::string suffix = " (" + std::to_string(copy) + ")";
        // Room shrinks by the suffix too; "a.flac" taken gives "a (2).flac", then "a (3).flac" if
        // that is taken as well.
        const std::size_t room = kMaxFileNameBytes - extension.size() - kPartSuffix.size() - suffix.size();
        std::string candidate = base::cutUtf8(base, room) + suffix + std::string(extension);
        if (free(candidate))
            return candidate;
    }
}

std::filesystem::path partPath(const std::filesystem::path& finalPath)
{
    // The suffix follows the whole name: "a.flac" is written as "a.flac.part".
    return finalPath.string() + std::string(kPartSuffix);
}

bool publishPart(const std::filesystem::path& part, const std::filesystem::path& finalPath, std::string& error)
{
    if (std::rename(part.c_str(), finalPath.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The file's entry in its folder survives a crash only once the folder is synced.
    if (const base::WriteOutcome synced = base::syncFolderOf(finalPath.string()); !synced) {
        error = synced.error;
        return false;
    }
    return true;
}

} // namespace cdimport
