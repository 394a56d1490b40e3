#include "device/mode_page.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/byte_order.h"
#include "device/scsi_commands.h"
#include "device/scsi_transport.h"

namespace device {

namespace {

constexpr std::size_t kModeSenseExtra = 108;
constexpr std::size_t kModeHeaderLength = 8;
constexpr std::uint8_t kCapabilitiesPage = 0x2A;
constexpr std::size_t kCapabilitiesBufferLength = 32;

constexpr int kAttentionRetries = 3;
constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;

} // namespace

void clearUnitAttention(const CommandSender& send, const SenseKeyReader& senseKey)
{
    const Cdb testUnitReady(6, 0);
    for (int i = 0; i < kAttentionRetries; ++i)
        if (send(testUnitReady, {}, {}) != kSendCheckCondition || senseKey() != kSenseKeyUnitAttention)
            return;
}

int readModePage(const CommandSender& send, std::uint8_t page, std::span<std::uint8_t> pageBuffer)
{
    std::vector<std::uint8_t> reply(pageBuffer.size() + kModeSenseExtra, 0);
    std::fill(pageBuffer.begin(), pageBuffer.end(), 0);
    Cdb cdb = modeSense10Cdb(page, static_cast<std::uint16_t>(reply.size()));
    if (send(cdb, {}, reply) != kSendGood)
        return 1;
    std::size_t modeDataLength = base::getBe16(reply, 0);
    std::size_t blockDescriptorLength = base::getBe16(reply, 6);
    if (modeDataLength <= blockDescriptorLength + 6)
        return 1;
    std::size_t pageStart = kModeHeaderLength + blockDescriptorLength;
    if (pageStart + 2 > reply.size())
        return 1;
    std::size_t pageLength = std::size_t{reply[pageStart + 1]} + 2;
    std::size_t n = std::min({pageLength, pageBuffer.size(), reply.size() - pageStart});
    std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(pageStart), n, pageBuffer.begin());
    return 0;
}

int queryWriterFlag(const CommandSender& send)
{
    std::array<std::uint8_t, kCapabilitiesBufferLength> page{};
    if (readModePage(send, kCapabilitiesPage, page) != 0)
        return 0;
    return page[3] & 0x01;
}

} // namespace device
