#include "encode/pq_subcode16.h"

#include <algorithm>

namespace encode {

std::unique_ptr<SubcodeFrame> PqSubcode16::makeFromRaw(std::span<const std::uint8_t> bytes) const
{
    if (bytes.size() < kLength)
        return nullptr;
    auto frame = std::make_unique<PqSubcode16>();
    std::array<std::uint8_t, kQBytes> q{};
    std::copy_n(bytes.begin(), kQBytes, q.begin());
    frame->loadDecoded(q, (bytes[15] & 0x80) != 0);
    return frame;
}

std::unique_ptr<SubcodeFrame> PqSubcode16::makeOfType(SubcodeType type) const
{
    auto frame = std::make_unique<PqSubcode16>();
    frame->initialiseForType(type);
    return frame;
}

} // namespace encode
