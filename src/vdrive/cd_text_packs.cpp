#include "vdrive/cd_text_packs.h"

#include <algorithm>

#include "vdrive/crc16.h"

namespace vdrive {

namespace {

constexpr std::uint8_t kTitle = 0x80;
constexpr std::uint8_t kPerformer = 0x81;
constexpr std::uint8_t kSongwriter = 0x82;
constexpr std::uint8_t kSizeInfo = 0x8F;
constexpr std::uint8_t kFirstReservedType = 0x8A;
constexpr std::uint8_t kLastReservedType = 0x8C;
// Eight blocks of at most 256 packs.
constexpr std::size_t kMaxCyclePacks = 8 * 256;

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

std::optional<std::string> CdTextLeadIn::checkPack(const CdTextPack& pack) const
{
    std::uint8_t type = pack[0];
    if (type < kTitle || type > kSizeInfo || (type >= kFirstReservedType && type <= kLastReservedType))
        return "a CD-TEXT pack has the unknown type " + std::to_string(type);
    int block = (pack[3] >> 4) & 7;
    if (cycle_.empty())
        return block == 0 && pack[2] == 0 ? std::nullopt
                                           : std::optional<std::string>("the CD-TEXT does not begin with block 0, pack 0");
    const CdTextPack& previous = cycle_.back();
    int previousBlock = (previous[3] >> 4) & 7;
    bool next = pack[2] == static_cast<std::uint8_t>(previous[2] + 1);
    if (block == previousBlock ? !next : block != previousBlock + 1 || (!next && pack[2] != 0))
        return "CD-TEXT sequence number " + std::to_string(pack[2]) + " does not follow "
            + std::to_string(previous[2]);
    return std::nullopt;
}

std::optional<std::string> CdTextLeadIn::closeCycle()
{
    closed_ = true;
    if (!checks_)
        return std::nullopt;
    int lastBlock = (cycle_.back()[3] >> 4) & 7;
    for (int block = 0; block <= lastBlock; ++block) {
        bool sizeInfo = false;
        for (const auto& p : cycle_)
            sizeInfo = sizeInfo || (p[0] == kSizeInfo && ((p[3] >> 4) & 7) == block);
        if (!sizeInfo)
            return "CD-TEXT block " + std::to_string(block) + " has no size information packs";
    }
    return std::nullopt;
}

std::optional<std::string> CdTextLeadIn::add(const CdTextPack& pack)
{
    if (closed_) {
        if (pack != cycle_[next_])
            return std::string("the CD-TEXT lead-in changes its packs part-way");
        next_ = (next_ + 1) % cycle_.size();
        return std::nullopt;
    }
    if (!cycle_.empty() && pack == cycle_.front()) {
        next_ = cycle_.size() > 1 ? 1 : 0;
        return closeCycle();
    }
    if (cycle_.size() == kMaxCyclePacks)
        return std::string("the CD-TEXT lead-in does not repeat its packs");
    if (checks_)
        if (auto problem = checkPack(pack))
            return problem;
    cycle_.push_back(pack);
    return std::nullopt;
}

std::optional<std::string> CdTextLeadIn::finish()
{
    if (closed_ || cycle_.empty())
        return std::nullopt;
    return closeCycle();
}

namespace {

std::string utf8ToLatin1(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        if (length == 2 && i + 1 < text.size() && c <= 0xC3)
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
        else
            out.push_back(length == 1 ? static_cast<char>(c) : '?');
        i += length;
    }
    return out;
}

void seal(CdTextPack& pack)
{
    std::uint16_t crc = static_cast<std::uint16_t>(~crc16(std::span(pack.data(), 16)));
    pack[16] = static_cast<std::uint8_t>(crc >> 8);
    pack[17] = static_cast<std::uint8_t>(crc & 0xFF);
}

// The packs of one type: the texts of the disc (index 0) and its tracks in
// one stream of NUL-terminated strings, 12 bytes a pack.
void appendTextPacks(std::vector<CdTextPack>& packs, std::uint8_t type, const std::vector<std::string>& texts)
{
    std::string stream;
    std::vector<std::pair<int, int>> owner; // (track, character position) of every byte
    for (std::size_t t = 0; t < texts.size(); ++t) {
        std::string text = utf8ToLatin1(texts[t]);
        for (std::size_t k = 0; k <= text.size(); ++k) {
            stream.push_back(k < text.size() ? text[k] : '\0');
            owner.emplace_back(static_cast<int>(t), static_cast<int>(k));
        }
    }
    for (std::size_t at = 0; at < stream.size(); at += 12) {
        CdTextPack p{};
        p[0] = type;
        p[1] = static_cast<std::uint8_t>(owner[at].first);
        p[2] = static_cast<std::uint8_t>(packs.size());
        p[3] = static_cast<std::uint8_t>(std::min(owner[at].second, 15));
        for (std::size_t k = 0; k < 12 && at + k < stream.size(); ++k)
            p[4 + k] = static_cast<std::uint8_t>(stream[at + k]);
        packs.push_back(p);
    }
}

} // namespace

std::vector<CdTextPack> buildCdTextPacks(const DiscLayout& layout)
{
    std::vector<std::string> titles{layout.title};
    std::vector<std::string> performers{layout.performer};
    std::vector<std::string> songwriters{layout.songwriter};
    bool any = !layout.title.empty() || !layout.performer.empty();
    bool anySongwriter = !layout.songwriter.empty();
    for (const auto& t : layout.tracks) {
        titles.push_back(t.title);
        performers.push_back(t.performer);
        songwriters.push_back(t.songwriter);
        any = any || !t.title.empty() || !t.performer.empty();
        anySongwriter = anySongwriter || !t.songwriter.empty();
    }
    if (!(any || anySongwriter) || layout.tracks.empty())
        return {};
    std::vector<CdTextPack> packs;
    appendTextPacks(packs, kTitle, titles);
    std::size_t titlePacks = packs.size();
    appendTextPacks(packs, kPerformer, performers);
    std::size_t performerPacks = packs.size() - titlePacks;
    if (anySongwriter)
        appendTextPacks(packs, kSongwriter, songwriters);
    std::array<std::uint8_t, 36> size{};
    size[0] = 0x00; // ISO 8859-1
    size[1] = static_cast<std::uint8_t>(layout.tracks.front().number);
    size[2] = static_cast<std::uint8_t>(layout.tracks.back().number);
    size[4] = static_cast<std::uint8_t>(titlePacks);
    size[5] = static_cast<std::uint8_t>(performerPacks);
    size[6] = static_cast<std::uint8_t>(packs.size() - titlePacks - performerPacks);
    size[4 + 15] = 3;
    size[20] = static_cast<std::uint8_t>(packs.size() + 2); // last sequence number of block 0
    size[28] = 0x09;                                        // English
    for (int i = 0; i < 3; ++i) {
        CdTextPack p{};
        p[0] = kSizeInfo;
        p[1] = static_cast<std::uint8_t>(i);
        p[2] = static_cast<std::uint8_t>(packs.size());
        std::copy_n(size.begin() + i * 12, 12, p.begin() + 4);
        packs.push_back(p);
    }
    for (auto& p : packs)
        seal(p);
    return packs;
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
