#include "layout/playlist_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "base/text_util.h"
#include "base/file_descriptor.h"
#include "layout/playlist_format.h"

namespace layout {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// The length of the well-formed UTF-8 sequence at the start of text, 0 when
// it is not one (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool isValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

void addEntry(std::vector<std::string>& entries, std::string_view entry, std::string_view folder)
{
    if (std::optional<std::string> path = resolvePlaylistEntry(entry, folder))
        entries.push_back(std::move(*path));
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

std::string playlistTextAsUtf8(std::string_view bytes, bool utf8ByDefinition)
{
    if (bytes.starts_with(kByteOrderMark))
        return std::string(bytes.substr(kByteOrderMark.size()));
    if (utf8ByDefinition || isValidUtf8(bytes))
        return std::string(bytes);
    return latin1ToUtf8(bytes);
}

std::vector<std::string> m3uEntries(std::string_view text, std::string_view folder)
{
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line = base::trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.front() != '#')
            addEntry(entries, line, folder);
    }
    return entries;
}

std::vector<std::string> plsEntries(std::string_view text, std::string_view folder)
{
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
            addEntry(entries, value, folder);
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
    const std::string text = playlistTextAsUtf8(*bytes, format == PlaylistFormat::M3u8);
    switch (format) {
    case PlaylistFormat::M3u:
    case PlaylistFormat::M3u8:
        return m3uEntries(text, folder);
    case PlaylistFormat::Pls:
        return plsEntries(text, folder);
    case PlaylistFormat::None:
        break;
    }
    return std::vector<std::string>{};
}

} // namespace layout
