#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// The file an entry of a playlist names, given the playlist's folder:
// entries written on Windows have their "\" separators turned into "/" and a
// leading drive ("E:") dropped; an absolute entry stays as it is; any other
// entry, ".." included, is taken as written relative to the folder. Paths are
// never changed in case. A "file://" URL (as other players write them) names
// its percent-decoded path when it is on this machine. Network entries
// ("http://", "https://", "ftp://") and empty entries name no file.
std::optional<std::string> resolvePlaylistEntry(std::string_view entry, std::string_view folder);

// How the bytes of one entry are read. Each entry is decided on its own, so
// that one name in another encoding cannot change how the others read.
enum class EntryEncoding {
    // Valid UTF-8 is UTF-8. Anything else names the file with exactly those
    // bytes when one exists (what the writer wrote for a name in another
    // encoding), else it is ISO 8859-1 (playlists of Windows players).
    Utf8OrLatin1,
    // UTF-8 by definition (".m3u8"): the bytes as they are.
    Utf8,
};

// The file an entry names, with its encoding decided as above.
std::optional<std::string> playlistEntryPath(std::string_view entry, std::string_view folder,
                                             EntryEncoding encoding);

// The files an M3U playlist names, in file order: every line that is not
// empty and does not begin with "#", trimmed. Lines end in "\n" or "\r\n";
// a leading byte-order mark is skipped.
std::vector<std::string> m3uEntries(std::string_view text, std::string_view folder,
                                    EntryEncoding encoding = EntryEncoding::Utf8OrLatin1);

// The files a PLS playlist names, in file order: the value of every key that
// begins with "File" (the number after it is not used). Section headers and
// other keys are ignored; a key runs up to its "=", also over a line end.
std::vector<std::string> plsEntries(std::string_view text, std::string_view folder,
                                    EntryEncoding encoding = EntryEncoding::Utf8OrLatin1);

// Reads the playlist at path with the reader of its extension, resolving
// entries against the playlist's folder; nothing when the file cannot be
// read. A file whose extension names no playlist format has no entries.
std::optional<std::vector<std::string>> readPlaylist(const std::string& path);

} // namespace layout
