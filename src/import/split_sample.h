#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/byte_order.h"

namespace cdimport {

// Audio read in pieces of any size: a stereo sample (one little-endian
// 32-bit word) may be split between two pieces. Keeps the first bytes of
// such a sample until the rest arrives.
class SplitSample {
public:
    // Joins a kept sample with the first bytes of audio and hands the word to
    // add once it is whole; returns how many bytes of audio it took.
    template <typename AddWord>
    std::size_t complete(std::span<const std::uint8_t> audio, AddWord add)
    {
        std::size_t at = 0;
        while (kept_ > 0 && kept_ < sizeof bytes_ && at < audio.size()) {
            bytes_[kept_++] = audio[at++];
            if (kept_ == sizeof bytes_) {
                add(base::getLe32(bytes_, 0));
                kept_ = 0;
            }
        }
        return at;
    }

    // Keeps the bytes of audio from `at` on, fewer than a sample.
    void keep(std::span<const std::uint8_t> audio, std::size_t at)
    {
        while (at < audio.size() && kept_ < sizeof bytes_)
            bytes_[kept_++] = audio[at++];
    }

private:
    std::uint8_t bytes_[4] = {};
    std::size_t kept_ = 0;
};

} // namespace cdimport
