#include "disc/toc.h"

namespace disc {

const Track* TocCursor::first(Msf& start, Msf& end)
{
    position_ = 0;
    return next(start, end);
}

const Track* TocCursor::next(Msf& start, Msf& end)
{
    const auto& entries = toc_.entries();
    if (position_ >= entries.size())
        return nullptr;
    const TocEntry& entry = entries[position_++];
    start = entry.start;
    end = entry.end;
    return &entry.track;
}

void Toc::append(const Track& track)
{
    entries_.push_back(TocEntry{.track = track});
    recomputePositions();
}

void Toc::recomputePositions()
{
    std::int32_t position = 0;
    int number = 1;
    for (auto& entry : entries_) {
        entry.absoluteStart = Msf(position);
        entry.start = Msf(position) + entry.track.start();
        entry.end = Msf(position) + entry.track.length();
        entry.trackNumber = number++;
        position += entry.track.length().lba();
    }
    length_ = Msf(position);
}

int Toc::setCatalog(const std::array<std::uint8_t, 13>& digits)
{
    for (auto d : digits)
        if (d > 9)
            return kInvalidCatalog;
    catalog_ = digits;
    catalogValid_ = true;
    return 0;
}

int Toc::catalogDigit(int i) const
{
    return i >= 0 && i < 13 ? catalog_[static_cast<std::size_t>(i)] : 0;
}

TrackMode Toc::leadInMode() const
{
    if (entries_.empty() || entries_.front().track.subTracks().empty())
        return TrackMode::AUDIO;
    return entries_.front().track.subTracks().front().mode;
}

TrackMode Toc::leadOutMode() const
{
    if (entries_.empty() || entries_.back().track.subTracks().empty())
        return TrackMode::AUDIO;
    return entries_.back().track.subTracks().back().mode;
}

const TocEntry* Toc::findTrack(int trackNumber) const
{
    for (const auto& entry : entries_)
        if (entry.trackNumber == trackNumber)
            return &entry;
    return nullptr;
}

CdTextSet* Toc::cdTextOf(int trackNumber)
{
    if (trackNumber == 0)
        return &cdText_;
    if (trackNumber < 0 || trackNumber > trackCount())
        return nullptr;
    return &entries_[static_cast<std::size_t>(trackNumber - 1)].track.cdText();
}

void Toc::addCdTextItem(int trackNumber, CdTextEntry entry)
{
    if (CdTextSet* set = cdTextOf(trackNumber))
        set->add(std::move(entry));
}

void Toc::removeCdTextItem(int trackNumber, std::uint8_t packType, int block)
{
    if (CdTextSet* set = cdTextOf(trackNumber))
        set->remove(packType, block);
}

const CdTextEntry* Toc::cdTextItem(int trackNumber, int block, std::uint8_t packType) const
{
    if (trackNumber == 0)
        return cdText_.get(block, packType);
    const TocEntry* entry = findTrack(trackNumber);
    return entry ? entry->track.cdText().get(block, packType) : nullptr;
}

bool Toc::checkConsistency() const
{
    std::int32_t position = 0;
    int number = 1;
    for (const auto& entry : entries_) {
        if (entry.trackNumber != number++ || entry.absoluteStart.lba() != position
            || entry.start != entry.absoluteStart + entry.track.start()
            || entry.end != entry.absoluteStart + entry.track.length() || !entry.track.checkConsistency())
            return false;
        position = entry.end.lba();
    }
    return length_.lba() == position;
}

} // namespace disc
