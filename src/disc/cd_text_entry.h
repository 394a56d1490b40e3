#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace disc {

// Pack types of CD-TEXT (byte 0 of a pack). ISRC on a track and UPC_EAN on the
// disc share one code.
enum class CdTextPackType : std::uint8_t {
    TITLE = 0x80,
    PERFORMER = 0x81,
    SONGWRITER = 0x82,
    COMPOSER = 0x83,
    ARRANGER = 0x84,
    MESSAGE = 0x85,
    DISC_ID = 0x86,
    GENRE = 0x87,
    TOC_INFO1 = 0x88,
    TOC_INFO2 = 0x89,
    RESERVED1 = 0x8A,
    RESERVED2 = 0x8B,
    RESERVED3 = 0x8C,
    RESERVED4 = 0x8D,
    ISRC = 0x8E,
    UPC_EAN = 0x8E,
    SIZE_INFO = 0x8F,
};

inline constexpr int kCdTextBlocks = 8;

// "TITLE", "PERFORMER", ..., "UNKNOWN" for a code outside 0x80-0x8F. The code
// 0x8E is named "ISRC" on a track and "UPC_EAN" on the disc.
std::string_view cdTextPackTypeName(std::uint8_t packType, bool onTrack = true);
// Types held as text (all but GENRE, TOC_INFO1, TOC_INFO2 and SIZE_INFO).
bool isCdTextTextType(std::uint8_t packType);

enum class CdTextKind : std::uint8_t { STRING = 0, BINARY = 2 };

// One piece of CD-TEXT: a string or binary data for one pack type in one
// language block, owned by the disc or by one track.
class CdTextEntry {
public:
    // A string entry. The text arrives as UTF-8 and is held as ISO 8859-1 (the
    // character code the packs declare), followed by its terminating zero byte.
    static CdTextEntry text(CdTextPackType type, int block, std::string_view utf8);
    // A string entry from bytes that already are ISO 8859-1; the terminator is added.
    static CdTextEntry latin1(CdTextPackType type, int block, std::string_view bytes);
    // A binary entry; no data when the array is empty.
    static CdTextEntry binary(CdTextPackType type, int block, std::span<const std::uint8_t> bytes);

    CdTextKind kind() const { return kind_; }
    std::uint8_t packType() const { return packType_; }
    int block() const { return block_; }
    std::span<const std::uint8_t> data() const { return data_; }
    // Bytes of data; for a string its length plus the terminator.
    std::size_t length() const { return data_.size(); }

private:
    CdTextEntry(CdTextKind kind, CdTextPackType type, int block, std::vector<std::uint8_t> data);

    CdTextKind kind_;
    std::uint8_t packType_;
    int block_;
    std::vector<std::uint8_t> data_;
};

} // namespace disc
