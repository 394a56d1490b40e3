#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// CD-TEXT as it reaches the drive in the lead-in: 96-byte R-W blocks, each
// carrying four 18-byte packs in packed 6-bit symbols.
namespace vdrive {

using CdTextPack = std::array<std::uint8_t, 18>;
inline constexpr std::size_t kRwBlockBytes = 96;

// The 72 bytes (four packs) held in bits 5-0 of a 96-byte R-W block.
std::array<CdTextPack, 4> unpackRwBlock(std::span<const std::uint8_t> block);
// Bytes 16-17 hold the inverted CRC-16 of bytes 0-15.
bool packCrcValid(const CdTextPack& pack);

// Collects the packs of the lead-in and finds one cycle of them.
class CdTextCollector {
public:
    void add(const CdTextPack& pack) { packs_.push_back(pack); }
    std::size_t received() const { return packs_.size(); }
    // The packs up to the first repetition of the first pack.
    std::vector<CdTextPack> oneCycle() const;

private:
    std::vector<CdTextPack> packs_;
};

// Disc and track titles and performers of block 0, as UTF-8.
struct CdTextContent {
    std::string title;
    std::string performer;
    std::map<int, std::string> trackTitles;
    std::map<int, std::string> trackPerformers;
};

CdTextContent decodeCdText(const std::vector<CdTextPack>& packs);

} // namespace vdrive
