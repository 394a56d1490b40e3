#pragma once
#include <array>
#include <cstdint>

#include "vdrive/disc_layout.h"

// The Q sub-channel a reader finds beside each block of the program area, as
// the Red Book lays it out: mode-1 positions (track, index, relative and
// absolute time), a mode-2 catalog number and a mode-3 ISRC once in every
// 100 blocks where the disc has them, each with its CRC.
namespace vdrive {

// Where a block lies: its track (the first one for blocks before it),
// index, CONTROL nibble, and relative time in frames (counting down to
// index 1 in a pre-gap).
struct QPosition {
    int track = 1;
    int index = 1;
    std::uint8_t control = 0;
    int relative = 0;
};
QPosition positionOf(const DiscLayout& layout, int lba);

// Q bytes 0-9 and the CRC (bytes 10-11, not inverted) of the block.
std::array<std::uint8_t, 12> qOfBlock(const DiscLayout& layout, int lba);

// READ CD's formatted Q (sub-channel selection 010b): the 12 bytes, then zeros.
std::array<std::uint8_t, 16> formattedQ(const std::array<std::uint8_t, 12>& q);
// READ CD's raw P-W (001b): one bit of each channel per byte, Q in bit 6
// with its CRC inverted as on the disc; the other channels zero.
std::array<std::uint8_t, 96> rawPw(const std::array<std::uint8_t, 12>& q);

} // namespace vdrive
