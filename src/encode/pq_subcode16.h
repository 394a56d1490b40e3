#pragma once
#include "encode/subcode_frame.h"

namespace encode {

// The 16-byte P-Q form: Q bytes 0-9, the Q CRC as computed (not inverted),
// three zero bytes, and the P flag as 0x80 in the last byte.
class PqSubcode16 final : public SubcodeFrame {
public:
    static constexpr std::size_t kLength = 16;

    PqSubcode16() = default;

    std::unique_ptr<SubcodeFrame> makeFromRaw(std::span<const std::uint8_t> bytes) const override;
    std::unique_ptr<SubcodeFrame> makeOfType(SubcodeType type) const override;
    std::size_t dataLength() const override { return kLength; }
    std::span<const std::uint8_t> data() const override { return bytes_; }

protected:
    void storeQByte(std::size_t i, std::uint8_t value) override { bytes_[i] = value; }
    void storePFlag(bool on) override { bytes_[15] = on ? 0x80 : 0x00; }
    bool storesInvertedCrc() const override { return false; }
    bool hasMode5() const override { return false; }

private:
    std::array<std::uint8_t, kLength> bytes_{};
};

} // namespace encode
