#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/text_lookup.h"

// Where extracted tracks go: a folder per disc under the temporary folder,
// one WAVE file per track named after its title. Titles come from a disc or
// a server and the replacement text from the settings, so a name is made
// safe here, and only here, before it touches the file system.
namespace cdimport {

// The longest file name the file system takes, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The folder with its trailing separators replaced by exactly one.
std::string withOneTrailingSeparator(std::string_view folder);

// <folder>/DISC#<disc ID in upper-case hexadecimal without leading zeros>/
std::filesystem::path discFolder(std::string_view tempDir, std::uint32_t discId);

// True for the characters a file name cannot hold on the systems the files
// may travel to (* : ? " | / \ < >) and for control characters (NUL included).
bool isNotAllowedInFileName(char c);

// True when a replacement text holds none of those characters, so that it
// cannot bring one back into a name (the settings refuse any other).
bool isCleanReplacement(std::string_view replacement);

// The title as a file name: every character that is not allowed is replaced
// by the replacement text, itself cleaned of such characters; leading and
// trailing blanks and trailing dots are removed, so that "." and ".." become
// empty. Not cut in length.
std::string sanitisedTitle(std::string_view title, std::string_view replacement);

// folder / name when name is a plain file name (not empty, not "." or "..",
// without "/") and the joined path lies directly in folder; nothing otherwise.
std::optional<std::filesystem::path> pathInFolder(const std::filesystem::path& folder, std::string_view name);

// Names the files of one extraction, all in one folder. A title that
// sanitises to nothing becomes "Track %02d" (message 219) with the track's
// number; a name already given in this extraction gets " (2)", " (3)", …;
// every name is cut on a UTF-8 character boundary so that it fits 255 bytes
// with its suffix and ".wav".
class TrackFileNamer {
public:
    TrackFileNamer(std::string replacement, const base::TextLookup& texts)
        : replacement_(std::move(replacement)), texts_(texts)
    {
    }

    // The file name (with ".wav") for the track with this 1-based number.
    std::string fileName(std::string_view title, int trackNumber);

private:
    // The sanitised title cut to room bytes, without what the cut left at its end.
    std::string cutName(std::string_view title, std::size_t room) const;

    std::string replacement_;
    const base::TextLookup& texts_;
    std::set<std::string> given_;
};

} // namespace cdimport
