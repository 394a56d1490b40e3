#include "import/track_file_names.h"

#include <cstdio>

#include "base/text_util.h"
#include "import/import_messages.h"

namespace cdimport {

namespace {

constexpr std::string_view kExtension = ".wav";
constexpr std::string_view kNotAllowed{"*:?\"|/\\<>\0", 10};

} // namespace

std::string withOneTrailingSeparator(std::string_view folder)
{
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return std::string(folder) + '/';
}

std::filesystem::path discFolder(std::string_view tempDir, std::uint32_t discId)
{
    char name[16];
    std::snprintf(name, sizeof name, "DISC#%X", static_cast<unsigned>(discId));
    return withOneTrailingSeparator(tempDir) + name + '/';
}

std::string sanitisedTitle(std::string_view title, std::string_view replacement)
{
    std::string name;
    for (char c : title) {
        if (kNotAllowed.find(c) == std::string_view::npos)
            name += c;
        else
            name += replacement;
    }
    return name;
}

std::string TrackFileNamer::fileName(std::string_view title, int trackNumber)
{
    const std::size_t room = kMaxFileNameBytes - kExtension.size();
    std::string base = base::cutUtf8(sanitisedTitle(title, replacement_), room);
    if (base.empty())
        base = base::cutUtf8(sanitisedTitle(texts_.format(kTextTrackTitle, trackNumber), replacement_), room);
    std::string name = base;
    for (int copy = 2; given_.count(name) != 0; ++copy) {
        const std::string suffix = " (" + std::to_string(copy) + ")";
        name = base::cutUtf8(base, room - suffix.size()) + suffix;
    }
    given_.insert(name);
    return name + std::string(kExtension);
}

} // namespace cdimport
