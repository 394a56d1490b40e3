/*
 * Builds M3U and PLS playlist text from track items and writes it to disk. writePlaylist picks the
 * format from the path's extension, and playlistText hands the items to m3uText or plsText. Both
 * writers skip items whose path holds a line break, name each item through playlistDisplayName,
 * and give lengths as whole seconds of the item's byte length.
 */
#include "layout/playlist_writer.h"

#include <algorithm>

#include "base/durable_file.h"
#include "layout/layout_messages.h"
#include "disc/cd_audio.h"

namespace layout {

namespace {

// Each "\n" and "\r" becomes one blank, so "a\r\nb" turns into "a  b" with two blanks and the text
// keeps its length.
std::string oneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// A path with a line break would split into two lines and so two entries, so both writers skip
// such an item.
bool writable(const TrackItem& item)
{
    return item.path.find_first_of("\r\n") == std::string::npos;
}

// The division truncates, so a byte length worth one and a half seconds writes "1" and anything
// under a second writes "0".
std::string seconds(const TrackItem& item)
{
    return std::to_string(item.byteLength / disc::kBytesPerSecond);
}

std::string m3uText(const base::TextLookup& texts, std::span<const TrackItem* const> items)
{
    std::string text = "#EXTM3U\n";
    for (const TrackItem* item : items) {
        if (!writable(*item))
            continue;
        text += "#EXTINF:" + seconds(*item) + ", " + playlistDisplayName(texts, *item) + "\n";
        text += item->path + "\n";
    }
    return text;
}

std::string plsText(const base::TextLookup& texts, std::span<const TrackItem* const> items)
{
    std::string text = "[playlist]\n";
    // n counts only the entries actually written, so numbers stay consecutive past a skipped item
    // and NumberOfEntries equals the last number: three items with the second skipped write File1,
    // File2 and NumberOfEntries=2.
    int n = 0;
    for (const TrackItem* item : items) {
        if (!writable(*item))
            continue;
        const std::string number = std::to_string(++n);
        text += "File" + number + "=" + item->path + "\n";
        text += "Title" + number + "=" + playlistDisplayName(texts, *item) + "\n";
        text += "Length" + number + "=" + seconds(*item) + "\n";
    }
    text += "NumberOfEntries=" + std::to_string(n) + "\nVersion=2\n";
    return text;
}

} // namespace

std::string playlistDisplayName(const base::TextLookup& texts, const TrackItem& item)
{
    if (item.title.empty())
        return oneLine(fileTitleFromPath(item.path));
    if (item.artist.empty())
        return oneLine(texts.format(kTextUnknownArtistName, item.title.c_str()));
    return oneLine(item.artist + " - " + item.title);
}

std::string playlistText(PlaylistFormat format, const base::TextLookup& texts,
                         std::span<const TrackItem* const> items)
{
    switch (format) {
    case PlaylistFormat::M3u:
    case PlaylistFormat::M3u8:
        return m3uText(texts, items);
    case PlaylistFormat::Pls:
        return plsText(texts, items);
    // None gives empty text; writePlaylist checks for it first and never writes that text.
    case PlaylistFormat::None:
        break;
    }
    return {};
}

bool writePlaylist(const std::string& path, const base::TextLookup& texts, std::span<const TrackItem* const> items)
{
    const PlaylistFormat format = playlistFormat(path);
    // The && stops before writing when the extension names no format, so any existing file at path
    // is left as it was.
    return format != PlaylistFormat::None && base::writeFileDurably(path, playlistText(format, texts, items)).ok();
}

} // namespace layout
