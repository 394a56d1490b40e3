#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdrive/disc_layout.h"

// CD-TEXT as it reaches the drive in the lead-in: 96-byte R-W blocks, each
// carrying four 18-byte packs in packed 6-bit symbols.
namespace vdrive {

using CdTextPack = std::array<std::uint8_t, 18>;
inline constexpr std::size_t kRwBlockBytes = 96;

// The 72 bytes (four packs) held in bits 5-0 of a 96-byte R-W block.
std::array<CdTextPack, 4> unpackRwBlock(std::span<const std::uint8_t> block);
// Bytes 16-17 hold the inverted CRC-16 of bytes 0-15.
bool packCrcValid(const CdTextPack& pack);

// The packs of a CD-TEXT lead-in as they arrive: the first cycle (up to the
// first repetition of its first pack), then every later pack checked against
// it, so that a lead-in that changes its packs part-way is refused. With the
// structure checks on, the cycle must also be well formed: known pack types,
// sequence numbers rising by one within each block, and the size
// information packs of every block.
class CdTextLeadIn {
public:
    explicit CdTextLeadIn(bool structureChecks) : checks_(structureChecks) {}

    // What is wrong with the next pack, or nothing.
    std::optional<std::string> add(const CdTextPack& pack);
    // What is wrong once the lead-in is complete, or nothing.
    std::optional<std::string> finish();
    std::vector<CdTextPack> oneCycle() const { return cycle_; }

private:
    std::optional<std::string> checkPack(const CdTextPack& pack) const;
    std::optional<std::string> closeCycle();

    bool checks_;
    std::vector<CdTextPack> cycle_;
    bool closed_ = false;
    std::size_t next_ = 0; // index in the cycle of the next pack, once closed
};

// The packs of block 0 (ISO 8859-1, English) that hold the titles and
// performers of a layout, with their size information; none without texts.
std::vector<CdTextPack> buildCdTextPacks(const DiscLayout& layout);

// Disc and track titles and performers of block 0, as UTF-8.
struct CdTextContent {
    std::string title;
    std::string performer;
    std::map<int, std::string> trackTitles;
    std::map<int, std::string> trackPerformers;
};

CdTextContent decodeCdText(const std::vector<CdTextPack>& packs);

} // namespace vdrive
