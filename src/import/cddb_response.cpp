/*
 * Parses the bodies of CDDB answers into bounded UTF-8 results, whatever bytes arrive. cddbStatus
 * reads the three-digit code that chooses the parse. entryLines splits the lines after the status
 * line. matchFromLine and trackNumber take fields out of single lines. cddbReadNames turns a read
 * result into DiscNames.
 */
#include "import/cddb_response.h"

#include <algorithm>
#include <map>

#include "base/text_encoding.h"
#include "base/text_util.h"

namespace cdimport {

namespace {

// Track entries are accepted only for numbers 0 … 99.
constexpr int kMaxTrackEntries = 100;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return text.substr(i);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The complete lines after the status line, without their line ends, up to
// a line beginning with ".". A line is complete when its "\n" arrived.
std::vector<std::string_view> entryLines(std::string_view body)
{
    std::vector<std::string_view> lines;
    // Leading white space is skipped, as in cddbStatus, so that the first line found is the status
    // line.
    body = skipSpace(body);
    std::size_t end = body.find('\n');
    // Without a "\n", not even the status line is complete, so there are no entries.
    if (end == std::string_view::npos)
        return lines;
    body.remove_prefix(end + 1);
    while ((end = body.find('\n')) != std::string_view::npos) {
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 1);
        // Lines may end in CRLF or in a bare LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Lines after the "." terminator are ignored. A last line without "\n" never enters the
        // loop's result.
        if (!line.empty() && line.front() == '.')
            break;
        lines.push_back(line);
    }
    return lines;
}

std::string_view untilLineEnd(std::string_view text)
{
    // The whole text when it has no CR or LF.
    return text.substr(0, text.find_first_of("\r\n"));
}

// "category disc-id disc title"; nullopt without a category and a disc ID.
std::optional<CddbMatch> matchFromLine(std::string_view raw)
{
    // Converted to UTF-8 before splitting, so every offset below refers to the converted line.
    const std::string line = base::utf8OrLatin1(raw);
    std::string_view rest = line;
    const std::size_t categoryEnd = rest.find(' ');
    // The category must be non-empty and followed by a blank.
    if (categoryEnd == 0 || categoryEnd == std::string_view::npos)
        return std::nullopt;
    CddbMatch match;
    match.line = base::cutUtf8(line, kMaxMatchLine);
    match.category = base::cutUtf8(rest.substr(0, categoryEnd), kMaxCategory);
    rest.remove_prefix(categoryEnd);
    // Skips any number of blanks. min() turns npos into "skip everything".
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    // The ID runs to the next blank or to the end of the line; idEnd 0 means nothing follows the
    // category.
    const std::size_t idEnd = std::min(rest.find(' '), rest.size());
    if (idEnd == 0)
        return std::nullopt;
    match.discId = base::cutUtf8(rest.substr(0, idEnd), kMaxDiscIdText);
    ArtistAndAlbum names = splitDiscTitle(rest.substr(idEnd));
    match.artist = base::cutUtf8(names.artist, kMaxNameBytes);
    match.title = base::cutUtf8(names.album, kMaxNameBytes);
    return match;
}

// "TTITLE<n>" as sscanf's "%d" reads n; nullopt when there is no number.
std::optional<int> trackNumber(std::string_view afterKeyword)
{
    afterKeyword = skipSpace(afterKeyword);
    bool negative = false;
    if (!afterKeyword.empty() && (afterKeyword.front() == '-' || afterKeyword.front() == '+')) {
        negative = afterKeyword.front() == '-';
        afterKeyword.remove_prefix(1);
    }
    if (afterKeyword.empty() || !isDigit(afterKeyword.front()))
        return std::nullopt;
    int n = 0;
    // Digits stop being added once n reaches 100, so long numbers cannot overflow. "12345" reads
    // as 123, which the caller rejects as out of range.
    for (std::size_t i = 0; i < afterKeyword.size() && isDigit(afterKeyword[i]) && n < kMaxTrackEntries; ++i)
        n = n * 10 + (afterKeyword[i] - '0');
    return negative ? -n : n;
}

} // namespace

std::optional<int> cddbStatus(std::string_view body)
{
    body = skipSpace(body);
    // Fewer than three leading digits is not a CDDB answer.
    if (body.size() < 3 || !isDigit(body[0]) || !isDigit(body[1]) || !isDigit(body[2]))
        return std::nullopt;
    return (body[0] - '0') * 100 + (body[1] - '0') * 10 + (body[2] - '0');
}

std::string cddbStatusLine(std::string_view body)
{
    return base::cutUtf8(base::utf8OrLatin1(untilLineEnd(skipSpace(body))), kMaxMatchLine);
}

CddbQueryResult parseCddbQuery(std::string_view body)
{
    CddbQueryResult result;
    // A body without a status reads as status 0 and gives no matches.
    result.status = cddbStatus(body).value_or(0);
    if (result.status == 200) {
        const std::string_view line = skipSpace(body);
        // Skips the code and its separator ("200 ", four characters), keeping the rest of the
        // first line as the match. min() guards short bodies.
        if (auto match = matchFromLine(untilLineEnd(line.substr(std::min<std::size_t>(4, line.size())))))
            result.matches.push_back(std::move(*match));
    } else if (result.status == 211) {
        for (std::string_view line : entryLines(body))
            if (auto match = matchFromLine(line))
                result.matches.push_back(std::move(*match));
    }
    return result;
}

CddbReadResult parseCddbRead(std::string_view body)
{
    CddbReadResult result;
    result.status = cddbStatus(body).value_or(0);
    if (result.status != 210)
        return result;
    std::optional<std::string> discTitle;
    std::vector<int> order;
    std::map<int, std::string> titles;
    for (std::string_view line : entryLines(body)) {
        // A line shorter than six characters cannot hold a keyword; "#" starts a comment.
        if (line.empty() || line.front() == '#' || line.size() < 6)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        // Only the first six characters are compared. For TTITLE, the track number lies between
        // the keyword and "=", and "=" cannot fall inside the keyword, so equals ≥ 6 there.
        const std::string_view keyword = line.substr(0, 6);
        const std::string_view value = line.substr(equals + 1);
        if (keyword == "DTITLE") {
            // Repeated DTITLE lines are joined: "DTITLE=Art" then "DTITLE=ist / X" gives "Artist /
            // X".
            discTitle = discTitle.value_or("") + std::string(value);
        } else if (keyword == "TTITLE") {
            auto number = trackNumber(line.substr(6, equals - 6));
            if (!number || *number < 0 || *number >= kMaxTrackEntries)
                continue;
            // order records each number once, at its first line, while titles joins every part
            // seen for it.
            if (titles.find(*number) == titles.end())
                order.push_back(*number);
            titles[*number] += value;
        }
    }
    if (discTitle)
        result.discTitle = base::cutUtf8(base::trim(base::utf8OrLatin1(*discTitle)), kMaxDiscTitle);
    for (int number : order)
        result.tracks.push_back({number, base::cutUtf8(base::trim(base::utf8OrLatin1(titles[number])), kMaxNameBytes)});
    return result;
}

DiscNames cddbReadNames(const CddbReadResult& result)
{
    DiscNames names;
    if (result.discTitle) {
        ArtistAndAlbum split = splitDiscTitle(*result.discTitle);
        names.artist = std::move(split.artist);
        names.album = std::move(split.album);
    }
    for (const CddbTrackTitle& track : result.tracks)
        if (!track.title.empty())
            names.trackTitles[track.track] = track.title;
    return names;
}

} // namespace cdimport
