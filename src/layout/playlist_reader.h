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
// never changed in case. Network entries ("http://", "https://", "ftp://")
// and empty entries name no file.
std::optional<std::string> resolvePlaylistEntry(std::string_view entry, std::string_view folder);

// A playlist's bytes as UTF-8 text, without a leading byte-order mark: bytes
// that are not valid UTF-8 are taken as ISO 8859-1 (playlists of Windows
// players), unless the format is UTF-8 by definition (".m3u8").
std::string playlistTextAsUtf8(std::string_view bytes, bool utf8ByDefinition);

// The files an M3U playlist names, in file order: every line that is not
// empty and does not begin with "#", trimmed. Lines end in "\n" or "\r\n".
std::vector<std::string> m3uEntries(std::string_view text, std::string_view folder);

// The files a PLS playlist names, in file order: the value of every key that
// begins with "File" (the number after it is not used). Section headers and
// other keys are ignored; a key runs up to its "=", also over a line end.
std::vector<std::string> plsEntries(std::string_view text, std::string_view folder);

// Reads the playlist at path with the reader of its extension, resolving
// entries against the playlist's folder; nothing when the file cannot be
// read. A file whose extension names no playlist format has no entries.
std::optional<std::vector<std::string>> readPlaylist(const std::string& path);

} // namespace layout
