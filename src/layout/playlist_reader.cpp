#include "layout/playlist_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "layout/playlist_format.h"

namespace layout {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kFileScheme = "file://";

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && base::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool isNetworkEntry(std::string_view entry)
{
    return startsWithIgnoreCase(entry, "http://") || startsWithIgnoreCase(entry, "https://")
        || startsWithIgnoreCase(entry, "ftp://");
}

bool hasDrive(std::string_view entry)
{
    return entry.size() >= 2 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':';
}

void addEntry(std::vector<std::string>& entries, std::string_view entry, std::string_view folder,
              EntryEncoding encoding)
{
    if (std::optional<std::string> path = playlistEntryPath(entry, folder, encoding))
        entries.push_back(std::move(*path));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a "file://" URL on this machine, percent-decoded; nothing for
// another host, a path that is not absolute, a broken escape or a NUL.
std::optional<std::string> fileUrlPath(std::string_view url)
{
    std::string_view rest = url.substr(kFileScheme.size());
    if (startsWithIgnoreCase(rest, "localhost/"))
        rest.remove_prefix(std::string_view("localhost").size());
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return path;
}

bool exists(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string_view withoutLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The bytes of a regular file; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path)
{
    const base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st = {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

std::optional<std::string> resolvePlaylistEntry(std::string_view entry, std::string_view folder)
{
    if (startsWithIgnoreCase(entry, kFileScheme))
        return fileUrlPath(entry);
    if (entry.empty() || isNetworkEntry(entry))
        return std::nullopt;
    std::string path(entry);
    const bool windows = hasDrive(path) || path.find('\\') != std::string::npos;
    if (windows) {
        if (hasDrive(path))
            path.erase(0, 2);
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.empty())
            return std::nullopt;
    }
    if (path.front() == '/')
        return path;
    std::string resolved(folder);
    if (resolved.empty() || resolved.back() != '/')
        resolved += '/';
    return resolved + path;
}

std::optional<std::string> playlistEntryPath(std::string_view entry, std::string_view folder,
                                             EntryEncoding encoding)
{
    // No file name holds a NUL byte; the file system would see only the part before it.
    if (entry.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> path = resolvePlaylistEntry(entry, folder);
    if (!path || encoding == EntryEncoding::Utf8 || base::isValidUtf8(entry) || exists(*path))
        return path;
    return resolvePlaylistEntry(base::latin1ToUtf8(entry), folder);
}

std::vector<std::string> m3uEntries(std::string_view text, std::string_view folder, EntryEncoding encoding)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line = base::trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.front() != '#')
            addEntry(entries, line, folder, encoding);
    }
    return entries;
}

std::vector<std::string> plsEntries(std::string_view text, std::string_view folder, EntryEncoding encoding)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> entries;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at >= text.size())
            break;
        if (text[at] == '[') {
            const std::size_t close = text.find(']', at);
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        const std::size_t equals = text.find('=', at);
        if (equals == std::string_view::npos)
            break; // a key without its "=" at the end of the file
        const std::string_view key = text.substr(at, equals - at);
        const std::size_t lineEnd = std::min(text.find('\n', equals), text.size());
        const std::string_view value = withoutLineEnd(text.substr(equals + 1, lineEnd - equals - 1));
        at = lineEnd;
        if (key.starts_with("File"))
            addEntry(entries, value, folder, encoding);
    }
    return entries;
}

std::optional<std::vector<std::string>> readPlaylist(const std::string& path)
{
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string folder = (ec ? std::filesystem::path(path) : absolute).parent_path().string();
    const PlaylistFormat format = playlistFormat(path);
    switch (format) {
    case PlaylistFormat::M3u:
        return m3uEntries(*bytes, folder, EntryEncoding::Utf8OrLatin1);
    case PlaylistFormat::M3u8:
        return m3uEntries(*bytes, folder, EntryEncoding::Utf8);
    case PlaylistFormat::Pls:
        return plsEntries(*bytes, folder, EntryEncoding::Utf8OrLatin1);
    case PlaylistFormat::None:
        break;
    }
    return std::vector<std::string>{};
}

} // namespace layout
