#include "disc/cd_text_set.h"

#include <algorithm>

namespace disc {

namespace {

bool validBlock(int block) { return block >= 0 && block < kCdTextBlocks; }

} // namespace

CdTextSet::CdTextSet() { languages_.fill(-1); }

int CdTextSet::add(CdTextEntry entry)
{
    if (!validBlock(entry.block()) || entry.packType() < 0x80 || entry.packType() > 0x8F)
        return kInvalidEntry;
    remove(entry.packType(), entry.block());
    auto later = std::find_if(entries_.begin(), entries_.end(), [&](const CdTextEntry& e) {
        return e.block() > entry.block() || (e.block() == entry.block() && e.packType() > entry.packType());
    });
    entries_.insert(later, std::move(entry));
    return 0;
}

void CdTextSet::remove(std::uint8_t packType, int block)
{
    std::erase_if(entries_, [&](const CdTextEntry& e) { return e.block() == block && e.packType() == packType; });
}

bool CdTextSet::blockInUse(int block) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const CdTextEntry& e) { return e.block() == block; });
}

const CdTextEntry* CdTextSet::get(int block, std::uint8_t packType) const
{
    for (const auto& e : entries_)
        if (e.block() == block && e.packType() == packType)
            return &e;
    return nullptr;
}

void CdTextSet::setLanguage(int block, int code)
{
    if (validBlock(block))
        languages_[static_cast<std::size_t>(block)] = code;
}

int CdTextSet::language(int block) const
{
    return validBlock(block) ? languages_[static_cast<std::size_t>(block)] : -1;
}

} // namespace disc
