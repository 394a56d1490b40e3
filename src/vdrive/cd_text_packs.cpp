#include "vdrive/cd_text_packs.h"

#include "vdrive/crc16.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kTitle = 0x80;
constexpr std::uint8_t kPerformer = 0x81;
constexpr std::uint8_t kSizeInfo = 0x8F;

std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Character code of block 0 from its size information (0 = ISO 8859-1, 1 = ASCII).
int characterCode(const std::vector<CdTextPack>& packs)
{
    for (const auto& p : packs)
        if (p[0] == kSizeInfo && ((p[3] >> 4) & 7) == 0 && p[1] == 0)
            return p[4];
    return 0;
}

// Text of one pack type in block 0, split at the terminators and assigned
// to the track numbers from the first pack's track number on.
std::map<int, std::string> textsOfType(const std::vector<CdTextPack>& packs, std::uint8_t type)
{
    std::map<int, std::string> texts;
    std::string run;
    int track = -1;
    for (const auto& p : packs) {
        if (p[0] != type || ((p[3] >> 4) & 7) != 0 || (p[3] & 0x80))
            continue;
        if (track < 0)
            track = p[1] & 0x7F;
        for (int k = 4; k < 16; ++k)
            run.push_back(static_cast<char>(p[k]));
    }
    if (track < 0)
        return texts;
    std::size_t pos = 0;
    std::string previous;
    while (pos < run.size() && track <= 99) {
        auto end = run.find('\0', pos);
        if (end == std::string::npos)
            break; // text without a terminator is incomplete
        std::string text = run.substr(pos, end - pos);
        if (text == "\t")
            text = previous;
        texts[track++] = text;
        previous = text;
        pos = end + 1;
    }
    return texts;
}

} // namespace

std::array<CdTextPack, 4> unpackRwBlock(std::span<const std::uint8_t> block)
{
    std::array<std::uint8_t, 72> bytes{};
    for (std::size_t group = 0; group < 24; ++group) {
        std::uint8_t s0 = block[group * 4] & 0x3F;
        std::uint8_t s1 = block[group * 4 + 1] & 0x3F;
        std::uint8_t s2 = block[group * 4 + 2] & 0x3F;
        std::uint8_t s3 = block[group * 4 + 3] & 0x3F;
        bytes[group * 3] = static_cast<std::uint8_t>(s0 << 2 | s1 >> 4);
        bytes[group * 3 + 1] = static_cast<std::uint8_t>((s1 & 0x0F) << 4 | s2 >> 2);
        bytes[group * 3 + 2] = static_cast<std::uint8_t>((s2 & 0x03) << 6 | s3);
    }
    std::array<CdTextPack, 4> packs{};
    for (std::size_t p = 0; p < 4; ++p)
        for (std::size_t k = 0; k < 18; ++k)
            packs[p][k] = bytes[p * 18 + k];
    return packs;
}

bool packCrcValid(const CdTextPack& pack)
{
    std::uint16_t crc = static_cast<std::uint16_t>(~crc16(std::span(pack.data(), 16)));
    return pack[16] == (crc >> 8) && pack[17] == (crc & 0xFF);
}

std::vector<CdTextPack> CdTextCollector::oneCycle() const
{
    if (packs_.empty())
        return {};
    for (std::size_t i = 1; i < packs_.size(); ++i)
        if (packs_[i] == packs_[0])
            return std::vector<CdTextPack>(packs_.begin(), packs_.begin() + static_cast<std::ptrdiff_t>(i));
    return packs_;
}

CdTextContent decodeCdText(const std::vector<CdTextPack>& packs)
{
    CdTextContent content;
    bool latin1 = characterCode(packs) == 0;
    auto convert = [latin1](const std::string& s) { return latin1 ? latin1ToUtf8(s) : s; };
    for (auto& [track, text] : textsOfType(packs, kTitle)) {
        if (track == 0)
            content.title = convert(text);
        else
            content.trackTitles[track] = convert(text);
    }
    for (auto& [track, text] : textsOfType(packs, kPerformer)) {
        if (track == 0)
            content.performer = convert(text);
        else
            content.trackPerformers[track] = convert(text);
    }
    return content;
}

} // namespace vdrive
