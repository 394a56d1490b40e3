#pragma once
#include <string>
#include <string_view>

namespace layout {

// The playlist formats a CD layout is saved and opened as, chosen by the
// extension of the file name without regard to case. ".m3u8" is M3U in
// UTF-8; Sonatrix writes every M3U in UTF-8.
enum class PlaylistFormat { None, M3u, M3u8, Pls };

PlaylistFormat playlistFormat(std::string_view path);
inline bool isPlaylist(std::string_view path) { return playlistFormat(path) != PlaylistFormat::None; }

// The path a layout is saved to: the chosen path, with ".m3u" appended when
// its extension names no playlist format, so that the file can be opened again.
std::string layoutSavePath(std::string_view chosen);

} // namespace layout
