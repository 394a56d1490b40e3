#pragma once
#include "encode/subcode_frame.h"

namespace encode {

inline constexpr std::size_t kPackedRwBytes = 72; // four CD-TEXT packs

// Spreads 72 bytes as 96 six-bit symbols over bits 5-0 of 96 sub-channel
// bytes (OR-ed in; P and Q bits are left as they are), and takes them out again.
void packRw(std::span<const std::uint8_t, kPackedRwBytes> in, std::span<std::uint8_t, 96> out);
std::array<std::uint8_t, kPackedRwBytes> unpackRw(std::span<const std::uint8_t, 96> in);

// The 96-byte P-W form: byte k holds bit k of each channel (bit 7 P, bit 6 Q,
// bits 5-0 R-W). The Q CRC is stored with every bit inverted.
class PwSubcode96 final : public SubcodeFrame {
public:
    static constexpr std::size_t kLength = 96;

    PwSubcode96() = default;
    PwSubcode96(const PwSubcode96&) = default;

    std::unique_ptr<SubcodeFrame> makeFromRaw(std::span<const std::uint8_t> bytes) const override;
    std::unique_ptr<SubcodeFrame> makeOfType(SubcodeType type) const override;
    std::size_t dataLength() const override { return kLength; }
    std::span<const std::uint8_t> data() const override { return bytes_; }

    // R-W channels in the packed form (CD-TEXT).
    void setPackedRw(std::span<const std::uint8_t, kPackedRwBytes> packs);
    std::array<std::uint8_t, kPackedRwBytes> packedRw() const;

protected:
    void storeQByte(std::size_t i, std::uint8_t value) override;
    void storePFlag(bool on) override;
    bool storesInvertedCrc() const override { return true; }
    bool hasMode5() const override { return true; }

private:
    std::array<std::uint8_t, kLength> bytes_{};
};

} // namespace encode
