#pragma once
#include <array>
#include <cstdint>
#include <span>

// The sub-channel that comes with a raw write block, in the two forms a
// host can send: 16 bytes (Q bytes 0-9, CRC not inverted, P flag in byte 15)
// or 96 bytes (one bit of each channel P-W per byte, Q in bit 6, the CRC
// stored inverted as on the disc).
namespace vdrive {

enum class SubchannelForm { Pq16, Pw96 };

struct QChannel {
    std::array<std::uint8_t, 12> bytes{}; // Q bytes 0-11, CRC as sent
    bool p = false;
};

QChannel extractQ(std::span<const std::uint8_t> subchannel, SubchannelForm form);
// The CRC of Q bytes 0-9 against bytes 10-11 (inverted in the 96-byte form).
bool qCrcValid(const QChannel& q, SubchannelForm form);
// 96 bytes in the common .sub layout: 12 bytes of P, 12 of Q (CRC inverted,
// as on the disc), then 12 bytes each of R, S, T, U, V, W.
std::array<std::uint8_t, 96> deinterleave(std::span<const std::uint8_t> subchannel, SubchannelForm form);

} // namespace vdrive
