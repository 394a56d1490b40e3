#include "vdrive/subchannel_q.h"

#include "vdrive/crc16.h"

namespace vdrive {

namespace {

// Channel c (0 = P, 1 = Q, 2-7 = R-W) of a 96-byte interleaved block as 12 bytes.
std::array<std::uint8_t, 12> channel(std::span<const std::uint8_t> block, int c)
{
    std::array<std::uint8_t, 12> out{};
    int bit = 7 - c;
    for (int i = 0; i < 96; ++i)
        if ((block[i] >> bit) & 1)
            out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return out;
}

} // namespace

QChannel extractQ(std::span<const std::uint8_t> sub, SubchannelForm form)
{
    QChannel q;
    if (form == SubchannelForm::Pq16) {
        for (int i = 0; i < 12; ++i)
            q.bytes[i] = sub[i];
        q.p = (sub[15] & 0x80) != 0;
    } else {
        q.bytes = channel(sub, 1);
        q.p = (sub[0] & 0x80) != 0;
    }
    return q;
}

bool qCrcValid(const QChannel& q, SubchannelForm form)
{
    std::uint16_t crc = crc16(std::span(q.bytes.data(), 10));
    if (form == SubchannelForm::Pw96)
        crc = static_cast<std::uint16_t>(~crc);
    return q.bytes[10] == (crc >> 8) && q.bytes[11] == (crc & 0xFF);
}

std::array<std::uint8_t, 96> deinterleave(std::span<const std::uint8_t> sub, SubchannelForm form)
{
    std::array<std::uint8_t, 96> out{};
    if (form == SubchannelForm::Pq16) {
        QChannel q = extractQ(sub, form);
        for (int i = 0; i < 12; ++i)
            out[i] = q.p ? 0xFF : 0x00;
        for (int i = 0; i < 10; ++i)
            out[12 + i] = q.bytes[i];
        out[22] = static_cast<std::uint8_t>(~q.bytes[10]);
        out[23] = static_cast<std::uint8_t>(~q.bytes[11]);
        return out;
    }
    for (int c = 0; c < 8; ++c) {
        auto bytes = channel(sub, c);
        for (int i = 0; i < 12; ++i)
            out[c * 12 + i] = bytes[i];
    }
    return out;
}

} // namespace vdrive
