#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "disc/cd_text_entry.h"

namespace disc {

// The CD-TEXT of one owner (the disc or one track): at most one entry per
// (block, pack type), kept sorted by block and then by pack type, and the
// language code of each of the 8 blocks (-1 = block not used). Only the
// disc's language codes decide which blocks are encoded.
class CdTextSet {
public:
    static constexpr int kInvalidEntry = 1;

    CdTextSet();

    // Replaces an entry of the same pack type and block. Returns 0, or
    // kInvalidEntry (nothing stored) for a block outside 0-7 or a pack type
    // outside 0x80-0x8F.
    int add(CdTextEntry entry);
    void remove(std::uint8_t packType, int block);
    bool blockInUse(int block) const;
    const CdTextEntry* get(int block, std::uint8_t packType) const;

    std::size_t count() const { return entries_.size(); }
    const std::vector<CdTextEntry>& entries() const { return entries_; }

    // Blocks outside 0-7 are ignored on setting and read as -1.
    void setLanguage(int block, int code);
    int language(int block) const;

private:
    std::vector<CdTextEntry> entries_;
    std::array<int, kCdTextBlocks> languages_;
};

} // namespace disc
