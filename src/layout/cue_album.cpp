/*
 * Reads cue sheets into layout rows and writes rows back as a sheet. parseCueSheet first runs
 * scanLines, which rejects any line outside the grammar, keeps the FILE types, CATALOG and PREGAP
 * that libcue does not report, and writes a canonical sheet. Only that text reaches libcue, under
 * one process-wide lock, and the track counts from both must agree. readCueAlbum opens each FILE
 * line once through openSource and cuts each track from its first index to the next track's on the
 * same FILE line, or to the file's end. cueSheetText walks rows the other way and opens a new FILE
 * line wherever a row does not continue the previous one's frames.
 */
#include "layout/cue_album.h"

#include <libcue.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "base/text_encoding.h"
#include "base/text_util.h"
#include "disc/cd_audio.h"
#include "disc/disc_codes.h"
#include "layout/layout_messages.h"

namespace layout {

namespace {

// Sheets above 1 MiB (1 << 20 bytes) are refused before reading, so the whole file is read into
// one string.
constexpr std::uintmax_t kMaxSheetBytes = 1 << 20;
// CD frames: 75 per second and 4500 per minute. Every sheet time and segment position in this file
// is in these units.
constexpr std::int32_t kFramesPerSecond = 75;
constexpr std::int32_t kFramesPerMinute = 60 * kFramesPerSecond;

// UTF-8 text without a byte-order mark or NUL bytes (libcue reads a C string).
std::string sheetText(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string text(bytes);
    // Dropping NUL bytes keeps the C string libcue reads from ending early; the UTF-8 check or
    // Latin-1 conversion then runs on the bytes that remain.
    std::erase(text, '\0');
    return base::utf8OrLatin1(text);
}

// ---- what libcue's interface does not tell: FILE types, CATALOG, PREGAP ----

std::string upper(std::string text)
{
    // Only ASCII letters change, so UTF-8 bytes above 0x7F in titles pass through untouched.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "mm:ss:ff" (one to four digits of minutes, two of seconds and frames) as
// frames; -1 for any other text.
std::int32_t frameTime(const std::string& text)
{
    // Worked example: for "12:34:56", first is 2, the size 8 equals 2 + 6 and text[5] is ':'.
    // "1234:00:00" passes with first at 4, while "12345:00:00" and ":00:00" are rejected.
    const std::size_t first = text.find(':');
    if (first == std::string::npos || first == 0 || first > 4 || text.size() != first + 6 || text[first + 3] != ':')
        return -1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != first && i != first + 3 && (text[i] < '0' || text[i] > '9'))
            return -1;
    const int m = std::stoi(text.substr(0, first));
    const int sec = std::stoi(text.substr(first + 1, 2));
    const int f = std::stoi(text.substr(first + 4, 2));
    // Seconds above 59 or frames above 74 fail, so "00:60:00" gives -1 rather than 4500. For
    // "12:34:56" the result is 12*4500 + 34*75 + 56 = 56606.
    if (sec > 59 || f > 74)
        return -1;
    return m * kFramesPerMinute + sec * kFramesPerSecond + f;
}

// What scanLines learns per TRACK. fileOrdinal is the 0-based FILE line the track follows, and
// pregap is the PREGAP in frames, 0 when absent.
struct ScannedTrack {
    int fileOrdinal = -1;
    CueFileType fileType = CueFileType::Audio;
    std::string mode;
    std::int32_t pregap = 0;
};

// The sheet as this reader checked it: its tracks with what libcue's
// interface does not tell, and the text handed to libcue.
struct Scan {
    std::string catalog;
    std::vector<ScannedTrack> tracks;
    // The rewritten sheet, one line per accepted keyword and ending in "\n", that is the only text
    // parseCueSheet hands to libcue.
    std::string canonical;
};

bool isNumber(const std::string& text, int low, int high)
{
    // At most three digits keeps stoi far from overflow; "007" is accepted as 7.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int value = std::stoi(text);
    return value >= low && value <= high;
}

bool isTrackMode(const std::string& mode)
{
    static const char* const kModes[] = {"AUDIO",      "CDG",        "MODE1/2048", "MODE1/2352",
                                         "MODE2/2336", "MODE2/2352", "CDI/2336",   "CDI/2352"};
    return std::any_of(std::begin(kModes), std::end(kModes), [&](const char* m) { return mode == m; });
}

bool isTextKeyword(const std::string& keyword)
{
    static const char* const kTexts[] = {"TITLE", "PERFORMER", "SONGWRITER", "COMPOSER", "ARRANGER",
                                         "MESSAGE", "DISC_ID",  "GENRE",      "UPC_EAN"};
    return std::any_of(std::begin(kTexts), std::end(kTexts), [&](const char* k) { return keyword == k; });
}

std::string quotedWord(const std::string& text)
{
    return "\"" + text + "\"";
}

// Checks every line against the cue sheet grammar and writes it again in a
// plain form (REM lines left out), so that libcue is only ever handed a sheet
// it parses: its parser reports errors on standard error and does not free
// what it had built. Nothing for a line of any other form.
std::optional<Scan> scanLines(const std::string& text)
{
    Scan scan;
    std::istringstream lines(text);
    std::string line;
    // Stays -1 until the first FILE line, so a TRACK before any FILE fails the TRACK branch and
    // rejects the sheet.
    int fileOrdinal = -1;
    CueFileType fileType = CueFileType::Audio;
    while (std::getline(lines, line)) {
        // Handles sheets with CRLF line ends; the canonical text always uses "\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> w = base::quotedWords(line);
        // Blank lines are skipped and not copied into the canonical text.
        if (w.empty())
            continue;
        const std::string keyword = upper(w[0]);
        // True once a TRACK was seen. INDEX, PREGAP, POSTGAP, ISRC and FLAGS need it; CATALOG,
        // CDTEXTFILE and UPC_EAN are accepted only before it.
        const bool inTrack = !scan.tracks.empty();
        std::string out;
        if (keyword == "REM") {
            continue;
        } else if (keyword == "FILE" && w.size() >= 3 && !w[1].empty()) {
            const std::string type = upper(w.back());
            // AIFF and MP3 are accepted but written as WAVE; only BINARY and MOTOROLA keep their
            // own type for libcue and for CueFileType.
            if (type != "WAVE" && type != "BINARY" && type != "MOTOROLA" && type != "AIFF" && type != "MP3")
                return std::nullopt;
            std::string name = w[1];
            // Example: the words "FILE", "My", "Song.wav", "WAVE" give the name "My Song.wav", and
            // the last word is always taken as the type.
            for (std::size_t i = 2; i + 1 < w.size(); ++i)
                name += " " + w[i];  // an unquoted name with blanks
            ++fileOrdinal;
            fileType = type == "BINARY" ? CueFileType::Binary
                       : type == "MOTOROLA" ? CueFileType::Motorola
                                            : CueFileType::Audio;
            out = "FILE " + quotedWord(name) + " " + (type == "MOTOROLA" || type == "BINARY" ? type : "WAVE");
        } else if (keyword == "TRACK" && w.size() == 3 && fileOrdinal >= 0 && isNumber(w[1], 1, 99) &&
                   isTrackMode(upper(w[2]))) {
            // pregap starts at 0 and is filled in only by a later PREGAP line under this track.
            scan.tracks.push_back({fileOrdinal, fileType, upper(w[2]), 0});
            out = "TRACK " + w[1] + " " + upper(w[2]);
        } else if (keyword == "INDEX" && w.size() == 3 && inTrack && isNumber(w[1], 0, 99) && frameTime(w[2]) >= 0) {
            out = "INDEX " + w[1] + " " + w[2];
        } else if ((keyword == "PREGAP" || keyword == "POSTGAP") && w.size() == 2 && inTrack && frameTime(w[1]) >= 0) {
            // PREGAP is recorded on the last track here because it is read back from scanned
            // rather than from libcue. POSTGAP is only copied through, since libcue reports it.
            if (keyword == "PREGAP")
                scan.tracks.back().pregap = frameTime(w[1]);
            out = keyword + " " + w[1];
        } else if (keyword == "ISRC" && w.size() == 2 && inTrack && disc::parseIsrc(w[1])) {
            out = "ISRC " + w[1];
        } else if (keyword == "FLAGS" && w.size() >= 2 && inTrack) {
            out = "FLAGS";
            for (std::size_t i = 1; i < w.size(); ++i) {
                const std::string flag = upper(w[i]);
                if (flag != "DCP" && flag != "4CH" && flag != "PRE" && flag != "SCMS")
                    return std::nullopt;
                out += " " + flag;
            }
        } else if (keyword == "CATALOG" && w.size() == 2 && !inTrack) {
            // The raw word is kept without any check and the line is left out of the canonical
            // text.
            scan.catalog = w[1];
            continue;  // the reader keeps it; libcue's interface does not give it back
        } else if (keyword == "CDTEXTFILE" && w.size() == 2 && !inTrack) {
            continue;  // the CD-TEXT comes from the sheet's own lines
        } else if (isTextKeyword(keyword) && w.size() == 2 && (keyword != "UPC_EAN" || !inTrack)) {
            std::string value = w[1];
            // Double quotes inside a value become apostrophes, so the value stays a single quoted
            // word for libcue.
            std::replace(value.begin(), value.end(), '"', '\'');
            out = keyword + " " + quotedWord(value);
        } else {
            // Any other keyword, a wrong word count or a line in the wrong place rejects the whole
            // sheet; nothing partial is returned.
            return std::nullopt;
        }
        scan.canonical += out + "\n";
    }
    return scan;
}

// libcue's parser keeps its state in globals: one sheet at a time.
std::mutex& libcueLock()
{
    // A function-local static is created on first use, so the lock exists before any caller takes
    // it.
    static std::mutex lock;
    return lock;
}

std::string textOf(Cdtext* cdText, Pti pti)
{
    // A missing CD-TEXT block or a missing field both give an empty string.
    const char* value = cdText ? cdtext_get(pti, cdText) : nullptr;
    return value ? value : "";
}

// ---- laying out the album ----

struct SourceFile {
    std::string path;
    std::int64_t frames = 0;
    TrackItem inspected;
};

std::string resolvedPath(const std::string& name, const std::filesystem::path& folder)
{
    // Backslashes become slashes and a drive letter is dropped. Example: "C:\Music\a.wav" becomes
    // "/Music/a.wav" and is kept as absolute; "..\a.wav" with folder "/x/y" becomes "/x/a.wav".
    std::string file = name;
    std::replace(file.begin(), file.end(), '\\', '/');
    if (file.size() >= 2 && file[1] == ':' && std::isalpha(static_cast<unsigned char>(file[0])))
        file.erase(0, 2);
    const std::filesystem::path p(file);
    return (p.is_absolute() ? p : folder / p).lexically_normal().string();
}

std::optional<SourceFile> openSource(const CueSheetTrack& track, const std::filesystem::path& folder,
                                     const base::TextLookup& texts, const CueFileInspector& inspect,
                                     std::string& error)
{
    SourceFile source;
    source.path = resolvedPath(track.file, folder);
    // BINARY and MOTOROLA files are measured by size only and described as CD-rate stereo without
    // inspecting their content.
    if (track.fileType != CueFileType::Audio) {
        std::error_code failed;
        const std::uintmax_t size = std::filesystem::file_size(source.path, failed);
        if (failed) {
            error = texts.format(audio::kTextCantOpenFileLine, source.path.c_str());
            return std::nullopt;
        }
        // Rounds up, so a partial last frame counts as a whole frame of the file.
        source.frames = static_cast<std::int64_t>((size + disc::kFrameBytes - 1) / disc::kFrameBytes);
        TrackItem& item = source.inspected;
        item.fileType = FileType::None;
        item.stereo = true;
        item.sampleRate = disc::kSampleRate;
        item.formatDescription = texts.format(audio::kTextWaveStereoFormat, static_cast<int>(disc::kSampleRate));
        return source;
    }
    AddRequest request;
    request.path = source.path;
    InspectionResult result = inspect(request);
    if (result.outcome != InspectionResult::Outcome::Added) {
        // The inspector's own error is passed on when it gave one; otherwise the generic
        // cannot-open text names the resolved path.
        error = result.error.empty() ? texts.format(audio::kTextCantOpenFileLine, source.path.c_str()) : result.error;
        return std::nullopt;
    }
    // audioBytes is used when the inspector set it, and byteLength when it is zero.
    const std::uint64_t bytes = result.item.audioBytes ? result.item.audioBytes : result.item.byteLength;
    source.frames = static_cast<std::int64_t>(exactFrameBytes(bytes) / disc::kFrameBytes);
    source.inspected = std::move(result.item);
    return source;
}

// INDEX 00 when the sheet has one, otherwise INDEX 01, so the pause before a track belongs to that
// track's segment.
std::int64_t firstIndex(const CueSheetTrack& track) { return track.index0 >= 0 ? track.index0 : track.index1; }

} // namespace

bool isCueFileName(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // The dot must come after the last slash, so "dir.cue/file" is false while "a.CuE" is true.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return false;
    return upper(std::string(path.substr(dot + 1))) == "CUE";
}

std::optional<CueSheet> parseCueSheet(std::string_view bytes)
{
    const std::string text = sheetText(bytes);
    const std::optional<Scan> checked = scanLines(text);
    // A sheet with no tracks, or with more than 99, is refused before libcue sees it.
    if (!checked || checked->tracks.empty() || checked->tracks.size() > 99)
        return std::nullopt;
    const Scan& scan = *checked;
    CueSheet sheet;
    {
        std::lock_guard guard(libcueLock());
        // cd_delete frees the parsed Cd on every return inside this block, and the lock is held
        // for as long as libcue's data is read.
        const std::unique_ptr<Cd, void (*)(Cd*)> cd(cue_parse_string(scan.canonical.c_str()), cd_delete);
        if (!cd)
            return std::nullopt;
        const int count = cd_get_ntrack(cd.get());
        // The counts must match so that scan.tracks[i - 1] describes the same track as libcue's
        // track i.
        if (count < 1 || count > 99 || static_cast<std::size_t>(count) != scan.tracks.size())
            return std::nullopt;
        Cdtext* discText = cd_get_cdtext(cd.get());
        sheet.title = textOf(discText, PTI_TITLE);
        sheet.performer = textOf(discText, PTI_PERFORMER);
        sheet.songwriter = textOf(discText, PTI_SONGWRITER);
        for (int i = 1; i <= count; ++i) {
            const Track* t = cd_get_track(cd.get(), i);
            if (!t)
                return std::nullopt;
            const ScannedTrack& scanned = scan.tracks[static_cast<std::size_t>(i - 1)];
            CueSheetTrack track;
            track.number = i;
            const char* file = track_get_filename(t);
            track.file = file ? file : "";
            track.fileType = scanned.fileType;
            track.fileLine = scanned.fileOrdinal;
            // A track counts as audio only when both libcue's mode and the scanned mode word say
            // AUDIO.
            track.audio = track_get_mode(t) == MODE_AUDIO && scanned.mode == "AUDIO";
            // Without an INDEX 01 the track's start as libcue reports it is used.
            track.index1 = track_get_index(t, 1) >= 0 ? track_get_index(t, 1) : track_get_start(t);
            track.index0 = track_get_index(t, 0);
            // An INDEX 00 after INDEX 01 rejects the sheet; an absent INDEX 00 (-1) always passes.
            if (track.index0 > track.index1)
                return std::nullopt;
            track.pregap = scanned.pregap;
            // The post-gap is clamped to 0 through 100 minutes (4500 frames per minute).
            track.postgap = static_cast<std::int32_t>(std::clamp(track_get_zero_post(t), 0L, 100L * 4500));
            const char* isrc = track_get_isrc(t);
            track.isrc = isrc ? isrc : "";
            Cdtext* trackText = track_get_cdtext(t);
            track.title = textOf(trackText, PTI_TITLE);
            track.performer = textOf(trackText, PTI_PERFORMER);
            track.songwriter = textOf(trackText, PTI_SONGWRITER);
            if (track.file.empty() || track.index1 < 0)
                return std::nullopt;
            sheet.tracks.push_back(std::move(track));
        }
    }
    // The catalog comes from scanLines, so it is set after the lock is released.
    sheet.catalog = scan.catalog;
    return sheet;
}

CueAlbumResult readCueAlbum(const std::filesystem::path& path, const base::TextLookup& texts,
                            const CueFileInspector& inspect)
{
    CueAlbumResult result;
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    std::ifstream in(path, std::ios::binary);
    // A missing, unreadable or oversized file gives the same unreadable-sheet message.
    if (failed || !in || size > kMaxSheetBytes) {
        result.error = texts.format(kTextCueSheetUnreadable, path.c_str());
        return result;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<CueSheet> sheet = parseCueSheet(bytes);
    if (!sheet) {
        result.error = texts.format(kTextCueSheetUnreadable, path.c_str());
        return result;
    }
    const std::filesystem::path folder = path.parent_path();
    // Keyed by FILE ordinal, so tracks under one FILE line share a single inspection. Two FILE
    // lines naming the same file are inspected twice.
    std::map<int, SourceFile> sources; // by FILE line
    std::vector<TrackItem> rows;
    for (std::size_t i = 0; i < sheet->tracks.size(); ++i) {
        const CueSheetTrack& track = sheet->tracks[i];
        // One data track fails the whole album, and no rows are returned.
        if (!track.audio) {
            result.error = texts.format(kTextCueDataTrack, track.number, path.c_str());
            return result;
        }
        auto found = sources.find(track.fileLine);
        if (found == sources.end()) {
            std::optional<SourceFile> source = openSource(track, folder, texts, inspect, result.error);
            if (!source)
                return result;
            found = sources.emplace(track.fileLine, std::move(*source)).first;
        }
        const SourceFile& source = found->second;
        const bool nextShares = i + 1 < sheet->tracks.size() && sheet->tracks[i + 1].fileLine == track.fileLine;
        const std::int64_t start = firstIndex(track);
        // Example: on one FILE line, track 1 starts at 0 and track 2's INDEX 00 is at 15000. Track
        // 1 then covers frames 0 to 15000, which is 200 seconds.
        const std::int64_t end = nextShares ? firstIndex(sheet->tracks[i + 1]) : source.frames;
        // Rejects empty or reversed segments, starts past the file's end, and segments longer than
        // 100 minutes.
        if (end <= start || start >= source.frames || end - start > 100LL * kFramesPerMinute) {
            result.error = texts.format(kTextCueTrackOutsideFile, track.number, path.c_str(), source.path.c_str());
            return result;
        }
        // The two seconds before track 1 are the disc's own pause.
        const std::int32_t silence = i == 0 ? std::max(0, track.pregap - disc::kPregapFrames) : track.pregap;
        // No track of a disc is longer than 100 minutes, gaps included.
        if (std::int64_t{silence} + (end - start) + track.postgap > 100LL * kFramesPerMinute) {
            // This is the same message as a segment outside the file, because the gaps push the
            // track past the disc's per-track limit.
            result.error = texts.format(kTextCueTrackOutsideFile, track.number, path.c_str(), source.path.c_str());
            return result;
        }

        // The source file's inspected item is the base; the fields below replace what is specific
        // to this track.
        TrackItem item = source.inspected;
        item.title = track.title;
        item.artist = track.performer.empty() ? sheet->performer : track.performer;
        item.album = sheet->title;
        item.path = source.path;
        item.initiallyChecked = true;
        item.lengthExact = true;
        // The file's peak is not the segment's, so the peak is marked unknown.
        item.peakKnown = false;
        CueTrackInfo cue;
        cue.segment.leadingSilence = silence;
        cue.segment.start = static_cast<std::uint64_t>(start);
        cue.segment.frames = static_cast<std::int32_t>(end - start);
        cue.segment.raw = track.fileType == CueFileType::Binary     ? audio::RawSampleOrder::LittleEndian
                          : track.fileType == CueFileType::Motorola ? audio::RawSampleOrder::BigEndian
                                                                    : audio::RawSampleOrder::None;
        // Silence plus the INDEX 00 to INDEX 01 span. Example: INDEX 00 at 1000 and INDEX 01 at
        // 1150 with no PREGAP give 150.
        cue.pregap = silence + static_cast<std::int32_t>(track.index1 - start);
        cue.postgap = track.postgap;
        cue.isrc = track.isrc;
        cue.songwriter = track.songwriter;
        cue.catalog = sheet->catalog;
        cue.albumTitle = sheet->title;
        cue.albumPerformer = sheet->performer;
        cue.albumSongwriter = sheet->songwriter;
        // Byte lengths are set from the cue segment's frames, so lengths and totals describe the
        // track and not the whole file.
        item.byteLength = static_cast<std::uint32_t>(cue.frames()) * disc::kFrameBytes;
        item.audioBytes = item.byteLength;
        item.cue = std::move(cue);
        rows.push_back(std::move(item));
    }
    result.rows = std::move(rows);
    return result;
}

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out.push_back(c == '"' ? '\'' : (static_cast<unsigned char>(c) < 0x20 ? ' ' : c));
    return out + "\"";
}

std::string timeText(std::int64_t frames)
{
    char text[32];
    // Minutes are not wrapped. Example: 56606 frames gives 56606/4500 = 12, 754 % 60 = 34 and
    // 56606 % 75 = 56, which is "12:34:56".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(frames / kFramesPerMinute),
                  static_cast<long long>(frames / kFramesPerSecond % 60),
                  static_cast<long long>(frames % kFramesPerSecond));
    return text;
}

std::string sheetFileName(const std::string& path, const std::filesystem::path& folder)
{
    // Example: with folder /m, /m/a/b.wav becomes "a/b.wav". /x/c.wav would start with "..", and
    // an unrelated path gives an empty result; both keep the full path.
    const std::filesystem::path relative = std::filesystem::path(path).lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..")
        return relative.generic_string();
    return path;
}

void textLine(std::string& out, const char* indent, const char* keyword, const std::string& value)
{
    // An empty value writes no line at all.
    if (!value.empty())
        out += std::string(indent) + keyword + " " + quoted(value) + "\r\n";
}

} // namespace

std::string cueSheetText(const std::vector<const TrackItem*>& rows, const std::filesystem::path& sheetPath)
{
    const std::filesystem::path folder = sheetPath.parent_path();
    std::string out;
    // Disc-level lines come from the first row that has cue info; rows without it are skipped
    // here.
    const auto firstCue = std::find_if(rows.begin(), rows.end(), [](const TrackItem* r) { return r->cue.has_value(); });
    if (firstCue != rows.end()) {
        const CueTrackInfo& disc = *(*firstCue)->cue;
        if (!disc.catalog.empty())
            out += "CATALOG " + disc.catalog + "\r\n";
        textLine(out, "", "PERFORMER", disc.albumPerformer);
        textLine(out, "", "TITLE", disc.albumTitle);
        textLine(out, "", "SONGWRITER", disc.albumSongwriter);
    }
    const TrackItem* previous = nullptr;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const TrackItem& row = *rows[n];
        // A row without cue info gets default values, so it is written from its start under a FILE
        // line of its own.
        const CueTrackInfo cue = row.cue.value_or(CueTrackInfo{});
        // A track continues the FILE line before it only where it follows on
        // in the same file.
        const bool continues = previous && previous->cue && row.cue && previous->path == row.path &&
                               previous->cue->segment.raw == cue.segment.raw &&
                               previous->cue->segment.start + static_cast<std::uint64_t>(previous->cue->segment.frames) ==
                                   cue.segment.start;
        if (!continues) {
            const char* type = cue.segment.raw == audio::RawSampleOrder::LittleEndian ? "BINARY"
                               : cue.segment.raw == audio::RawSampleOrder::BigEndian ? "MOTOROLA"
                                                                                     : "WAVE";
            out += "FILE " + quoted(sheetFileName(row.path, folder)) + " " + type + "\r\n";
        }
        char number[24];
        // Tracks are numbered by their position in rows, not by the number they had in their
        // source sheet.
        std::snprintf(number, sizeof number, "%02zu", n + 1);
        out += std::string("  TRACK ") + number + " AUDIO\r\n";
        textLine(out, "    ", "TITLE", row.title);
        textLine(out, "    ", "PERFORMER", row.artist);
        textLine(out, "    ", "SONGWRITER", cue.songwriter);
        if (!cue.isrc.empty())
            out += "    ISRC " + cue.isrc + "\r\n";
        const std::int32_t silence = cue.segment.leadingSilence;
        if (silence > 0)
            out += "    PREGAP " + timeText(n == 0 ? silence + disc::kPregapFrames : silence) + "\r\n";
        const std::int64_t start = static_cast<std::int64_t>(cue.segment.start);
        // The INDEX 00 span inside the file. Example: start 1000, pregap 150 and no silence give
        // INDEX 00 at 00:13:25 and INDEX 01 at 1150, which is 00:15:25.
        const std::int32_t sourcePregap = cue.pregap - silence;
        if (sourcePregap > 0)
            out += "    INDEX 00 " + timeText(start) + "\r\n";
        out += "    INDEX 01 " + timeText(start + std::max(0, sourcePregap)) + "\r\n";
        if (cue.postgap > 0)
            out += "    POSTGAP " + timeText(cue.postgap) + "\r\n";
        // Kept so the next row can test whether it continues this row's file and frames.
        previous = &row;
    }
    return out;
}

} // namespace layout
