/*
 * Imitates reading a damaged sector. damageRead changes bytes chosen by hashing the LBA, the read
 * number and the byte offset, so a given read of a given block always gives the same damage while
 * other reads give other damage. Every byte it changes gets its C2 bit. miscorrect instead inverts
 * a fixed set of bytes and leaves the C2 pointers untouched.
 */
#include "vdrive/read_damage.h"

namespace vdrive {

namespace {

std::uint64_t mix(std::uint64_t x)
{
    // splitmix64's finaliser: neighbouring inputs give unrelated outputs.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

void change(ReadBlock& block, std::size_t at, std::uint8_t pattern)
{
    // XOR with pattern | 1 is never zero, so the byte always changes.
    block.audio[at] = static_cast<std::uint8_t>(block.audio[at] ^ (pattern | 1));
    // C2 bits run from the most significant bit down. For example, byte 10 sets bit 0x20 of c2[1].
    block.c2[at / 8] = static_cast<std::uint8_t>(block.c2[at / 8] | (0x80 >> (at % 8)));
}

} // namespace

void damageRead(ReadBlock& block, int lba, long long readNumber)
{
    // The LBA's 32 bits fill the upper half of the seed and are XORed with the read number.
    // Different reads of one block therefore hash differently.
    std::uint64_t seed = mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(lba)) << 32
                             ^ static_cast<std::uint64_t>(readNumber));
    bool changed = false;
    for (std::size_t i = 0; i < block.audio.size(); ++i) {
        std::uint64_t h = mix(seed ^ i);
        // A byte is changed when the low six bits of its hash are zero.
        if ((h & 0x3F) == 0) { // about one byte in 64
            change(block, i, static_cast<std::uint8_t>(h >> 8));
            changed = true;
        }
    }
    // When no byte was picked, one byte chosen from the seed is changed, so every damaged read
    // changes at least one byte.
    if (!changed)
        change(block, static_cast<std::size_t>(seed % block.audio.size()), static_cast<std::uint8_t>(seed >> 16));
}

void miscorrect(ReadBlock& block)
{
    // Inverts the bytes at offsets 0, 97, 194 and so on. Inversion always changes a byte, and the
    // offsets are the same on every read.
    for (std::size_t i = 0; i < block.audio.size(); i += 97)
        block.audio[i] = static_cast<std::uint8_t>(~block.audio[i]);
}

} // namespace vdrive
