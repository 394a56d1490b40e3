#include "layout/playlist_format.h"

#include "layout/file_inspection.h"

namespace layout {

PlaylistFormat playlistFormat(std::string_view path)
{
    const std::string ext = upperExtension(path);
    if (ext == "M3U")
        return PlaylistFormat::M3u;
    if (ext == "M3U8")
        return PlaylistFormat::M3u8;
    if (ext == "PLS")
        return PlaylistFormat::Pls;
    return PlaylistFormat::None;
}

std::string layoutSavePath(std::string_view chosen)
{
    std::string path(chosen);
    if (!isPlaylist(path))
        path += ".m3u";
    return path;
}

} // namespace layout
