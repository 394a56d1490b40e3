/*
 * Keeps a fixed number of blocks in least-recently-used order. A list holds the entries with the
 * most recent first, and a map from LBA points at each list node. splice moves nodes without
 * invalidating iterators, so the map entries stay valid as the order changes.
 */
#include "vdrive/read_cache.h"

namespace vdrive {

const ReadBlock* ReadCache::find(int lba)
{
    auto it = index_.find(lba);
    if (it == index_.end())
        return nullptr;
    // A hit moves the entry to the front, making it the most recently used.
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->block;
}

void ReadCache::put(int lba, const ReadBlock& block)
{
    // With zero capacity nothing is stored, and find always misses.
    if (capacity_ == 0)
        return;
    // Putting an LBA that is already cached replaces its block and moves it to the front, so the
    // size does not change.
    if (auto it = index_.find(lba); it != index_.end()) {
        it->second->block = block;
        order_.splice(order_.begin(), order_, it->second);
        return;
    }
    // When full, the back entry (the least recently used) is dropped before the new one goes in.
    if (order_.size() == capacity_) {
        index_.erase(order_.back().lba);
        order_.pop_back();
    }
    order_.push_front(Entry{lba, block});
    index_[lba] = order_.begin();
}

void ReadCache::clear()
{
    order_.clear();
    index_.clear();
}

} // namespace vdrive
