#include "encode/pw_subcode96.h"

namespace encode {

void packRw(std::span<const std::uint8_t, kPackedRwBytes> in, std::span<std::uint8_t, 96> out)
{
    for (std::size_t g = 0; g < kPackedRwBytes / 3; ++g) {
        const std::uint8_t b0 = in[3 * g];
        const std::uint8_t b1 = in[3 * g + 1];
        const std::uint8_t b2 = in[3 * g + 2];
        std::uint8_t* s = &out[4 * g];
        s[0] |= static_cast<std::uint8_t>(b0 >> 2);
        s[1] |= static_cast<std::uint8_t>((b0 & 0x03) << 4 | b1 >> 4);
        s[2] |= static_cast<std::uint8_t>((b1 & 0x0F) << 2 | b2 >> 6);
        s[3] |= static_cast<std::uint8_t>(b2 & 0x3F);
    }
}

std::array<std::uint8_t, kPackedRwBytes> unpackRw(std::span<const std::uint8_t, 96> in)
{
    std::array<std::uint8_t, kPackedRwBytes> out{};
    for (std::size_t g = 0; g < kPackedRwBytes / 3; ++g) {
        const std::uint8_t s0 = in[4 * g] & 0x3F;
        const std::uint8_t s1 = in[4 * g + 1] & 0x3F;
        const std::uint8_t s2 = in[4 * g + 2] & 0x3F;
        const std::uint8_t s3 = in[4 * g + 3] & 0x3F;
        out[3 * g] = static_cast<std::uint8_t>(s0 << 2 | s1 >> 4);
        out[3 * g + 1] = static_cast<std::uint8_t>((s1 & 0x0F) << 4 | s2 >> 2);
        out[3 * g + 2] = static_cast<std::uint8_t>((s2 & 0x03) << 6 | s3);
    }
    return out;
}

std::unique_ptr<SubcodeFrame> PwSubcode96::makeFromRaw(std::span<const std::uint8_t> bytes) const
{
    if (bytes.size() < kLength)
        return nullptr;
    auto frame = std::make_unique<PwSubcode96>();
    std::array<std::uint8_t, kQBytes> q{};
    for (std::size_t i = 0; i < kQBytes; ++i)
        for (std::size_t j = 0; j < 8; ++j)
            q[i] = static_cast<std::uint8_t>(q[i] << 1 | ((bytes[8 * i + j] >> 6) & 1));
    for (std::size_t k = 0; k < kLength; ++k)
        frame->bytes_[k] = bytes[k] & 0x3F; // R-W as given
    frame->loadDecoded(q, (bytes[0] & 0x80) != 0);
    return frame;
}

std::unique_ptr<SubcodeFrame> PwSubcode96::makeOfType(SubcodeType type) const
{
    auto frame = std::make_unique<PwSubcode96>();
    frame->initialiseForType(type);
    return frame;
}

void PwSubcode96::setPackedRw(std::span<const std::uint8_t, kPackedRwBytes> packs)
{
    for (auto& b : bytes_)
        b &= 0xC0;
    packRw(packs, bytes_);
}

std::array<std::uint8_t, kPackedRwBytes> PwSubcode96::packedRw() const { return unpackRw(bytes_); }

void PwSubcode96::storeQByte(std::size_t i, std::uint8_t value)
{
    std::uint8_t* b = &bytes_[8 * i];
    for (std::size_t j = 0; j < 8; ++j)
        b[j] = static_cast<std::uint8_t>((b[j] & 0xBF) | ((value >> (7 - j)) & 1) << 6);
}

void PwSubcode96::storePFlag(bool on)
{
    for (auto& b : bytes_)
        b = on ? static_cast<std::uint8_t>(b | 0x80) : static_cast<std::uint8_t>(b & 0x7F);
}

} // namespace encode
