#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/scsi_transport.h"
#include "import/disc_names.h"

// The CD-TEXT a disc carries in its lead-in, as READ TOC format 5 returns it:
// 18-byte packs, each checked by its CRC. Only language block 0 is read.
namespace cdimport {

inline constexpr std::size_t kCdTextPackLength = 18;
// Eight language blocks of at most 256 packs each, after the 4-byte header.
inline constexpr std::size_t kCdTextResponseLength = 4 + 8 * 256 * kCdTextPackLength;

struct CdText {
    int language = -1;           // block 0's language code from its SIZE_INFO; −1 when unknown
    std::string albumTitle;      // TITLE of the disc (UTF-8)
    std::string performer;       // PERFORMER of the disc
    std::map<int, std::string> trackTitles; // TITLE by track number
    std::size_t badPacks = 0;    // packs dropped for a wrong CRC

    bool hasNames() const { return !albumTitle.empty() || !performer.empty() || !trackTitles.empty(); }
};

// READ TOC format 5 through the transport; nullopt when the reader refuses
// it (no CD-TEXT, or a reader that cannot read it).
std::optional<std::vector<std::uint8_t>> readCdTextResponse(device::ScsiTransport& transport);

// The packs of a response, read only as far as its data length and its size
// allow. Packs with a wrong CRC are dropped; a text whose beginning was in a
// dropped pack is left out, the texts after it are still placed by their
// packs' track numbers. Texts are ISO 8859-1; a text made of a TAB (or two)
// is "the same as the previous track".
CdText parseCdText(std::span<const std::uint8_t> response);

// The disc's names from its CD-TEXT: PERFORMER of the disc as artist, TITLE
// of the disc as album, track titles by 0-based index (track − firstTrack).
DiscNames cdTextNames(const CdText& text, int firstTrack);

} // namespace cdimport
