#include "encode/cd_text_pack_builder.h"

#include <algorithm>

#include "encode/crc16.h"

namespace encode {

namespace {

constexpr std::size_t kPackText = 12;
constexpr std::uint8_t kGenre = 0x87;
constexpr std::uint8_t kTocInfo1 = 0x88;
constexpr std::uint8_t kTocInfo2 = 0x89;
constexpr std::uint8_t kIsrc = 0x8E;
constexpr std::uint8_t kSizeInfo = 0x8F;
constexpr std::size_t kSizeInfoPacks = 3;
constexpr std::size_t kCountsAt = 4;
constexpr std::size_t kLastSequenceAt = 20;
constexpr std::size_t kLanguageAt = 28;
constexpr int kMaxCharacterPosition = 15;

// Pack types encoded for each block, in order.
constexpr std::uint8_t kEncodedTypes[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, kIsrc};

bool isPerTrackType(std::uint8_t type) { return (type >= 0x80 && type <= 0x85) || type == kIsrc; }

} // namespace

CdTextPackBuilder::CdTextPackBuilder(const disc::Toc& toc) : toc_(toc) {}

const std::array<std::uint8_t, CdTextPackBuilder::kSizeInfoBytes>& CdTextPackBuilder::sizeInfo(int block) const
{
    return sizeInfo_[static_cast<std::size_t>(std::clamp(block, 0, disc::kCdTextBlocks - 1))];
}

void CdTextPackBuilder::clear()
{
    for (auto& table : sizeInfo_)
        table.fill(0);
    for (auto& list : blockPacks_)
        list.clear();
    lastPackBlock_ = -1;
    fill_ = 0;
    sequence_ = 0;
    packs_.clear();
    blocks_.clear();
}

int CdTextPackBuilder::encode()
{
    clear();
    for (int block = 0; block < disc::kCdTextBlocks; ++block) {
        if (toc_.cdTextLanguage(block) < 0)
            continue;
        encodeBlock(block);
        if (blockPacks_[static_cast<std::size_t>(block)].size() + kSizeInfoPacks > kMaxPacksPerBlock) {
            clear();
            return kTooManyPacks;
        }
    }
    const bool anyPacks =
        std::any_of(blockPacks_.begin(), blockPacks_.end(), [](const auto& list) { return !list.empty(); });
    if (anyPacks)
        addSizeInfo();
    finishPacks();
    makeBlocks();
    return 0;
}

void CdTextPackBuilder::encodeBlock(int block)
{
    sequence_ = 0;
    for (std::uint8_t type : kEncodedTypes)
        encodePackType(block, type);
}

void CdTextPackBuilder::encodePackType(int block, std::uint8_t type)
{
    const disc::CdTextEntry* discEntry = toc_.cdTextItem(0, block, type);
    if (discEntry)
        encodeEntry(block, type, 0, *discEntry);
    if (!isPerTrackType(type))
        return;
    const int tracks = toc_.trackCount();
    bool anyTrack = false;
    for (int k = 1; k <= tracks && !anyTrack; ++k)
        anyTrack = toc_.cdTextItem(k, block, type) != nullptr;
    if (!anyTrack)
        return;
    if (type == kIsrc && !discEntry) {
        const std::uint8_t terminator = 0;
        encodeText(block, type, 0, std::span(&terminator, 1));
    }
    for (int k = 1; k <= tracks; ++k) {
        const disc::CdTextEntry* entry = toc_.cdTextItem(k, block, type);
        if (!entry)
            entry = discEntry;
        if (entry)
            encodeEntry(block, type, k, *entry);
    }
}

void CdTextPackBuilder::encodeEntry(int block, std::uint8_t type, int track, const disc::CdTextEntry& entry)
{
    if (disc::isCdTextTextType(type))
        encodeText(block, type, track, entry.data());
    else
        encodeBinary(block, type, entry.data());
}

CdTextPackBuilder::Pack& CdTextPackBuilder::newPack(int block, std::uint8_t type, int track, int position)
{
    auto& list = blockPacks_[static_cast<std::size_t>(block)];
    Pack pack;
    pack.type = type;
    pack.track = static_cast<std::uint8_t>(track & 0x7F);
    pack.sequence = static_cast<std::uint8_t>(sequence_++);
    pack.block = static_cast<std::uint8_t>(block);
    pack.position = static_cast<std::uint8_t>(std::min(position, kMaxCharacterPosition));
    list.push_back(pack);

    auto& counts = sizeInfo_[static_cast<std::size_t>(block)];
    ++counts[kCountsAt + (type - 0x80)];
    for (auto& table : sizeInfo_) {
        std::uint8_t& last = table[kLastSequenceAt + static_cast<std::size_t>(block)];
        last = std::max(last, pack.sequence);
    }
    lastPackBlock_ = block;
    fill_ = 0;
    return list.back();
}

CdTextPackBuilder::Pack* CdTextPackBuilder::lastPack()
{
    if (lastPackBlock_ < 0)
        return nullptr;
    return &blockPacks_[static_cast<std::size_t>(lastPackBlock_)].back();
}

void CdTextPackBuilder::encodeText(int block, std::uint8_t type, int track, std::span<const std::uint8_t> bytes)
{
    std::size_t placed = 0;
    Pack* last = lastPack();
    if (last && last->type == type && lastPackBlock_ == block && fill_ < kPackText) {
        const std::size_t n = std::min(kPackText - fill_, bytes.size());
        std::copy_n(bytes.begin(), n, last->text.begin() + static_cast<std::ptrdiff_t>(fill_));
        fill_ += n;
        placed = n;
    }
    while (placed < bytes.size()) {
        Pack& pack = newPack(block, type, track, static_cast<int>(std::min<std::size_t>(placed, 99)));
        const std::size_t n = std::min(kPackText, bytes.size() - placed);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(placed), n, pack.text.begin());
        fill_ = n;
        placed += n;
    }
}

void CdTextPackBuilder::encodeBinary(int block, std::uint8_t type, std::span<const std::uint8_t> bytes)
{
    const std::size_t chunks = (bytes.size() + kPackText - 1) / kPackText;
    for (std::size_t i = 0; i < chunks; ++i) {
        const int n = static_cast<int>(i);
        int track = n;
        int position = 0;
        if (type == kGenre) {
            track = 0;
            position = n == 0 ? 0 : std::min(n * 12 - 2, kMaxCharacterPosition);
        } else if (type == kTocInfo1) {
            track = n == 0 ? 0 : n * 4 - 3;
        }
        Pack& pack = newPack(block, type, track, position);
        const std::size_t from = i * kPackText;
        const std::size_t length = std::min(kPackText, bytes.size() - from);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), length, pack.text.begin());
        fill_ = kPackText; // a binary pack takes no run-on text
    }
}

void CdTextPackBuilder::addSizeInfo()
{
    // A block takes part when it has packs; this also covers a block of one
    // pack, whose last sequence number is 0.
    std::array<bool, disc::kCdTextBlocks> used{};
    for (std::size_t j = 0; j < used.size(); ++j)
        used[j] = !blockPacks_[j].empty();
    for (auto& table : sizeInfo_) {
        table[0] = 0; // character code ISO 8859-1
        table[1] = 1;
        table[2] = static_cast<std::uint8_t>(toc_.trackCount());
        table[3] = 0;
        for (std::size_t j = 0; j < used.size(); ++j) {
            if (!used[j])
                continue;
            table[kLanguageAt + j] = static_cast<std::uint8_t>(toc_.cdTextLanguage(static_cast<int>(j)));
            table[kLastSequenceAt + j] = static_cast<std::uint8_t>(table[kLastSequenceAt + j] + kSizeInfoPacks);
        }
        table[kCountsAt + (kSizeInfo - 0x80)] =
            static_cast<std::uint8_t>(table[kCountsAt + (kSizeInfo - 0x80)] + kSizeInfoPacks);
    }
    for (std::size_t b = 0; b < used.size(); ++b) {
        if (!used[b])
            continue;
        const auto table = sizeInfo_[b]; // the table as it goes on the disc
        sequence_ = table[kLastSequenceAt + b] - 2;
        encodeBinary(static_cast<int>(b), kSizeInfo, table);
        sizeInfo_[b] = table;
    }
}

void CdTextPackBuilder::finishPacks()
{
    for (const auto& list : blockPacks_) {
        for (const Pack& p : list) {
            CdTextPack bytes{};
            bytes[0] = p.type;
            bytes[1] = p.track;
            bytes[2] = p.sequence;
            bytes[3] = static_cast<std::uint8_t>((p.block & 0x07) << 4 | (p.position & 0x0F));
            std::copy(p.text.begin(), p.text.end(), bytes.begin() + 4);
            const auto crc = static_cast<std::uint16_t>(~crc16(std::span<const std::uint8_t>(bytes.data(), 16)));
            bytes[16] = static_cast<std::uint8_t>(crc >> 8);
            bytes[17] = static_cast<std::uint8_t>(crc);
            packs_.push_back(bytes);
        }
    }
}

void CdTextPackBuilder::makeBlocks()
{
    const std::size_t count = packs_.size();
    if (count == 0)
        return;
    const std::size_t blocks = count % 4 == 0 ? count / 4 : count % 2 == 0 ? count / 2 : count;
    blocks_.reserve(blocks);
    std::size_t next = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::array<std::uint8_t, kPackedRwBytes> group{};
        for (std::size_t k = 0; k < 4; ++k) {
            std::copy(packs_[next].begin(), packs_[next].end(), group.begin() + static_cast<std::ptrdiff_t>(18 * k));
            next = (next + 1) % count;
        }
        PwSubcode96 block;
        block.setPackedRw(group);
        blocks_.push_back(block);
    }
}

std::vector<std::uint8_t> CdTextPackBuilder::blockBytes() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(blocks_.size() * PwSubcode96::kLength);
    for (const auto& block : blocks_)
        bytes.insert(bytes.end(), block.data().begin(), block.data().end());
    return bytes;
}

} // namespace encode
