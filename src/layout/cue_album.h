#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/segment_producer.h"
#include "base/text_lookup.h"
#include "layout/file_inspection.h"
#include "layout/track_item.h"

// Cue albums: a .cue sheet read with libcue as a CD layout of its own. Each
// TRACK becomes a row for the part of its FILE between its first index and
// the next track's (or the file's end), with the pre-gap, post-gap, ISRC and
// CD-TEXT the sheet gives; the catalog number and the disc's CD-TEXT go with
// every row.
namespace layout {

// The sheet's type of a FILE: WAVE stands for any audio file (WAVE, FLAC,
// MP3, Ogg, Opus, AIFF, recognised as every source is), BINARY and MOTOROLA
// for raw 16-bit stereo, little- and big-endian.
enum class CueFileType : std::uint8_t { Audio, Binary, Motorola };

// One TRACK as the sheet states it; positions are frames in its file.
struct CueSheetTrack {
    int number = 0;
    std::string file;           // as written in the sheet
    CueFileType fileType = CueFileType::Audio;
    int fileLine = 0;           // which FILE line: tracks of one line share their file
    bool audio = true;          // false: a data track
    std::int64_t index0 = -1;   // -1 when the track has no INDEX 00
    std::int64_t index1 = 0;
    std::int32_t pregap = 0;    // PREGAP (generated silence)
    std::int32_t postgap = 0;   // POSTGAP
    std::string isrc;
    std::string title;
    std::string performer;
    std::string songwriter;
};

struct CueSheet {
    std::string catalog;
    std::string title;
    std::string performer;
    std::string songwriter;
    std::vector<CueSheetTrack> tracks;
};

// Parses the text of a sheet (UTF-8 with or without a byte-order mark, or
// Latin-1, which is converted to UTF-8). Nothing when libcue cannot parse it
// or it has no track.
std::optional<CueSheet> parseCueSheet(std::string_view bytes);

// True for a path whose extension is ".cue" (any case).
bool isCueFileName(std::string_view path);

// Inspects one FILE of the sheet (resolved against the sheet's folder).
using CueFileInspector = std::function<InspectionResult(const AddRequest&)>;

// The rows of a cue album; on failure, nothing and a user-facing text.
struct CueAlbumResult {
    std::vector<TrackItem> rows;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads the sheet at path: parses it, inspects each FILE once (typed audio
// files through the inspector, BINARY/MOTOROLA by their size) and lays out
// the tracks. A data track, a file that cannot be used or a track that
// ends before it starts fails the whole album.
CueAlbumResult readCueAlbum(const std::filesystem::path& path, const base::TextLookup& texts,
                            const CueFileInspector& inspect);

// The sheet text of rows (the cue album rows of a layout, possibly with
// others among them, each written as a file of its own from its start):
// FILE lines with paths relative to the sheet's folder where they lie
// below it, the catalog and the disc's CD-TEXT of the first cue row, and each
// track's PREGAP, INDEX 00, INDEX 01, POSTGAP, ISRC and CD-TEXT.
std::string cueSheetText(const std::vector<const TrackItem*>& rows, const std::filesystem::path& sheetPath);

} // namespace layout
