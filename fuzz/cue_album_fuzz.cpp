// The cue album reader on arbitrary sheets: never a crash, and an album it
// accepts has tracks that lie inside their (raw, 30-frame) files and whose
// sheet, written back, reads as the same album.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/text_lookup.h"
#include "layout/cue_album.h"

namespace {

// A folder with a raw audio file of 30 frames that the sheet may name ("a.bin").
const std::filesystem::path& folder()
{
    static const std::filesystem::path made = [] {
        auto dir = std::filesystem::temp_directory_path() / ("sonatrix-cue-album-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "a.bin", std::ios::binary) << std::string(30 * 2352, '\x11');
        return dir;
    }();
    return made;
}

layout::InspectionResult noAudioFiles(const layout::AddRequest&) { return layout::InspectionResult::failed("no"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)layout::parseCueSheet(bytes);
    const auto cue = folder() / "input.cue";
    std::ofstream(cue, std::ios::binary | std::ios::trunc) << bytes;
    const base::TextLookup texts;
    const layout::CueAlbumResult album = layout::readCueAlbum(cue, texts, noAudioFiles);
    if (!album.ok())
        return 0;
    std::vector<const layout::TrackItem*> rows;
    for (const layout::TrackItem& row : album.rows) {
        const layout::CueTrackInfo& info = *row.cue;
        if (info.segment.frames <= 0 || info.segment.start + static_cast<std::uint64_t>(info.segment.frames) > 30 ||
            info.pregap < info.segment.leadingSilence || info.pregap > info.frames())
            __builtin_trap();
        rows.push_back(&row);
    }
    std::ofstream(cue, std::ios::binary | std::ios::trunc) << layout::cueSheetText(rows, cue);
    const layout::CueAlbumResult again = layout::readCueAlbum(cue, texts, noAudioFiles);
    if (!again.ok() || again.rows.size() != album.rows.size())
        __builtin_trap();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (again.rows[i].cue->segment != album.rows[i].cue->segment)
            __builtin_trap();
    return 0;
}
