#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/text_lookup.h"

// Where extracted tracks go: a folder per disc under the temporary folder,
// one WAVE file per track named after its title.
namespace cdimport {

// The longest file name the file system takes, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The folder with its trailing separators replaced by exactly one.
std::string withOneTrailingSeparator(std::string_view folder);

// <folder>/DISC#<disc ID in upper-case hexadecimal without leading zeros>/
std::filesystem::path discFolder(std::string_view tempDir, std::uint32_t discId);

// The title with every character a file name cannot hold on the systems the
// files may travel to (* : ? " | / \ < > and NUL) replaced by the whole
// replacement text.
std::string sanitisedTitle(std::string_view title, std::string_view replacement);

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
    std::string replacement_;
    const base::TextLookup& texts_;
    std::set<std::string> given_;
};

} // namespace cdimport
