/*
 * Makes names for extracted tracks: titles lose characters file systems refuse, are trimmed of
 * edge blanks and dots and cut to fit with ".wav", and TrackFileNamer numbers repeats within one
 * extraction through given_; pathInFolder keeps a joined name directly inside its folder.
 */
#include "import/track_file_names.h"

#include <cstdio>

#include "base/text_util.h"
#include "import/import_messages.h"

namespace cdimport {

namespace {

constexpr std::string_view kExtension = ".wav";
constexpr std::string_view kNotAllowed = "*:?\"|/\\<>";

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Without leading and trailing blanks and trailing dots: names the file
// system treats specially (".", "..") or other systems cannot keep.
std::string mended(std::string_view name)
{
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.remove_suffix(1);
    return std::string(name);
}

std::string cleaned(std::string_view replacement)
{
    std::string clean;
    for (char c : replacement)
        if (!isNotAllowedInFileName(c))
            clean += c;
    return clean;
}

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
    // E.g. tempDir "/tmp//" and ID 0x0A1B give "/tmp/DISC#A1B/".
    std::snprintf(name, sizeof name, "DISC#%X", static_cast<unsigned>(discId));
    return withOneTrailingSeparator(tempDir) + name + '/';
}

bool isNotAllowedInFileName(char c)
{
    return isControl(c) || kNotAllowed.find(c) != std::string_view::npos;
}

bool isCleanReplacement(std::string_view replacement)
{
    for (char c : replacement)
        if (isNotAllowedInFileName(c))
            return false;
    return true;
}

std::string sanitisedTitle(std::string_view title, std::string_view replacement)
{
    const std::string clean = cleaned(replacement);
    std::string name;
    for (char c : title) {
        // Each refused character becomes the whole cleaned replacement: "a/b" with "-" gives
        // "a-b", with "" gives "ab".
        if (isNotAllowedInFileName(c))
            name += clean;
        else
            name += c;
    }
    return mended(name);
}

std::optional<std::filesystem::path> pathInFolder(const std::filesystem::path& folder, std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::filesystem::path base = folder.lexically_normal();
    std::filesystem::path joined = (folder / std::filesystem::path(name)).lexically_normal();
    const std::filesystem::path parent = joined.parent_path();
    // A folder given with a trailing separator normalises to "x/", while the parent of "x/a" is
    // "x"; appending "" makes the two comparable.
    const bool inFolder = parent == base || parent / "" == base;
    if (!inFolder)
        return std::nullopt;
    return joined;
}

std::string TrackFileNamer::cutName(std::string_view title, std::size_t room) const
{
    // Mended after the cut as well, since cutting can leave a blank or dot at the end.
    return mended(base::cutUtf8(sanitisedTitle(title, replacement_), room));
}

std::string TrackFileNamer::fileName(std::string_view title, int trackNumber)
{
    // 255 − 4 = 251 bytes for the name and any " (n)" suffix.
    const std::size_t room = kMaxFileNameBytes - kExtension.size();
    std::string name = cutName(title, room);
    // Fallback order: the title, the localised track text, then the bare number.
    if (name.empty())
        name = cutName(texts_.format(kTextTrackTitle, trackNumber), room);
    if (name.empty()) // a language file whose track text is no name
        name = std::to_string(trackNumber);
    const std::string base = name;
    // given_ holds names without ".wav": a second "Intro" becomes "Intro (2)", a third "Intro
    // (3)"; each try cuts the base anew so name plus suffix stays within room.
    for (int copy = 2; given_.count(name) != 0; ++copy) {
        const std::string suffix = " (" + std::to_string(copy) + ")";
        std::string stem = mended(base::cutUtf8(base, room - suffix.size()));
        if (stem.empty()) // the cut left only dots
            stem = std::to_string(trackNumber);
        name = stem + suffix;
    }
    given_.insert(name);
    return name + std::string(kExtension);
}

} // namespace cdimport
