#include "disc/cd_text_entry.h"

#include <array>

#include "disc/latin1.h"

namespace disc {

namespace {

constexpr std::array<std::string_view, 16> kTypeNames = {
    "TITLE",     "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER",  "MESSAGE",   "DISC_ID", "GENRE",
    "TOC_INFO1", "TOC_INFO2", "RESERVED1",  "RESERVED2", "RESERVED3", "RESERVED4", "ISRC",    "SIZE_INFO",
};

} // namespace

std::string_view cdTextPackTypeName(std::uint8_t packType, bool onTrack)
{
    if (packType < 0x80 || packType > 0x8F)
        return "UNKNOWN";
    if (packType == 0x8E && !onTrack)
        return "UPC_EAN";
    return kTypeNames[packType - 0x80];
}

bool isCdTextTextType(std::uint8_t packType)
{
    return packType != 0x87 && packType != 0x88 && packType != 0x89 && packType != 0x8F;
}

CdTextEntry::CdTextEntry(CdTextKind kind, CdTextPackType type, int block, std::vector<std::uint8_t> data)
    : kind_(kind), packType_(static_cast<std::uint8_t>(type)), block_(block), data_(std::move(data))
{
}

CdTextEntry CdTextEntry::text(CdTextPackType type, int block, std::string_view utf8)
{
    return latin1(type, block, utf8ToLatin1(utf8));
}

CdTextEntry CdTextEntry::latin1(CdTextPackType type, int block, std::string_view bytes)
{
    auto end = bytes.find('\0');
    if (end != std::string_view::npos)
        bytes = bytes.substr(0, end);
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    data.push_back(0);
    return CdTextEntry(CdTextKind::STRING, type, block, std::move(data));
}

CdTextEntry CdTextEntry::binary(CdTextPackType type, int block, std::span<const std::uint8_t> bytes)
{
    return CdTextEntry(CdTextKind::BINARY, type, block, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace disc
