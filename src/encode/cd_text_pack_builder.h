#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "disc/toc.h"
#include "encode/pw_subcode96.h"

namespace encode {

// Message shown when a CD-TEXT needs more packs in a language block than
// one-byte sequence numbers can count.
inline constexpr int kTextCdTextTooLong = 3200;

// One 18-byte CD-TEXT pack: type, track number, sequence number, block and
// character position, 12 bytes of text or data, CRC (high byte first).
using CdTextPack = std::array<std::uint8_t, 18>;

// Turns the CD-TEXT of a Toc into ordered packs, each block's SIZE_INFO
// packs included, and into a short cycle of 96-byte sub-channel blocks that
// the writer repeats across the lead-in.
class CdTextPackBuilder {
public:
    static constexpr int kTooManyPacks = 1;
    static constexpr std::size_t kMaxPacksPerBlock = 256; // one-byte sequence numbers
    static constexpr std::size_t kSizeInfoBytes = 36;

    // Reads the Toc in encode(); the Toc must live until then.
    explicit CdTextPackBuilder(const disc::Toc& toc);

    // Builds the packs, their CRCs and the blocks. Returns 0, or kTooManyPacks
    // (no packs, no blocks, message kTextCdTextTooLong) when a language
    // block would need more than 256 packs. No block with a language code
    // gives no packs and no blocks.
    int encode();

    const std::vector<CdTextPack>& packs() const { return packs_; }
    // The cycle of sub-channel blocks: P/4 for a multiple of 4 packs, P/2 for
    // another even count, P for an odd one, so it holds whole repetitions.
    const std::vector<PwSubcode96>& blocks() const { return blocks_; }
    std::size_t blockCount() const { return blocks_.size(); }
    // The blocks one after the other, 96 bytes each.
    std::vector<std::uint8_t> blockBytes() const;
    // The SIZE_INFO table of a block (0-7) as encoded.
    const std::array<std::uint8_t, kSizeInfoBytes>& sizeInfo(int block) const;

private:
    struct Pack {
        std::uint8_t type = 0, track = 0, sequence = 0, block = 0, position = 0;
        std::array<std::uint8_t, 12> text{};
    };

    void encodeBlock(int block);
    void encodePackType(int block, std::uint8_t type);
    void encodeEntry(int block, std::uint8_t type, int track, const disc::CdTextEntry& entry);
    void encodeText(int block, std::uint8_t type, int track, std::span<const std::uint8_t> bytes);
    void encodeBinary(int block, std::uint8_t type, std::span<const std::uint8_t> bytes);
    Pack& newPack(int block, std::uint8_t type, int track, int position);
    void addSizeInfo();
    void finishPacks();
    void makeBlocks();
    void clear();

    const disc::Toc& toc_;
    std::array<std::array<std::uint8_t, kSizeInfoBytes>, disc::kCdTextBlocks> sizeInfo_{};
    std::array<std::vector<Pack>, disc::kCdTextBlocks> blockPacks_;
    Pack* lastPack(); // the pack made last, or null
    int lastPackBlock_ = -1;
    std::size_t fill_ = 0;
    int sequence_ = 0;
    std::vector<CdTextPack> packs_;
    std::vector<PwSubcode96> blocks_;
};

} // namespace encode
