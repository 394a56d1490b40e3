#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "vdrive/disc_time.h"

// The drive's read cache: the most recently read audio blocks, as they were
// handed to the host (with the C2 pointers of that read). The least recently
// used block goes first when it is full.
namespace vdrive {

inline constexpr std::size_t kC2PointerBytes = kAudioBlockBytes / 8; // one bit per byte: 294

struct ReadBlock {
    std::array<std::uint8_t, kAudioBlockBytes> audio{};
    std::array<std::uint8_t, kC2PointerBytes> c2{}; // bit 7 of byte 0 = byte 0 of the audio
};

class ReadCache {
public:
    explicit ReadCache(std::size_t capacityBlocks) : capacity_(capacityBlocks) {}

    // The cached block (now the most recently used), or nullptr.
    const ReadBlock* find(int lba);
    void put(int lba, const ReadBlock& block);
    bool contains(int lba) const { return index_.count(lba) != 0; }
    void clear();
    std::size_t size() const { return order_.size(); }

private:
    struct Entry {
        int lba;
        ReadBlock block;
    };
    std::size_t capacity_;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<int, std::list<Entry>::iterator> index_;
};

} // namespace vdrive
