#pragma once
#include <cstdint>
#include <functional>
#include <span>

namespace device {

// Sends one CDB to one device; the result is a SendCommand result.
using CommandSender = std::function<int(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                                        std::span<std::uint8_t> dataIn)>;

// The sense key of the last CHECK CONDITION a sender met.
using SenseKeyReader = std::function<std::uint8_t()>;

// A drive meets a new host (power-on) or a new medium with a UNIT ATTENTION
// for the first command; MMC hosts send TEST UNIT READY before they ask it
// anything, again while it answers UNIT ATTENTION (at most three times).
void clearUnitAttention(const CommandSender& send, const SenseKeyReader& senseKey);

// MODE SENSE(10) of one page into pageBuffer, asking for the buffer's length
// plus 108 bytes. Returns 0 when page data came back (copied, page length
// byte + 2 bytes at most, never beyond the buffer), 1 otherwise.
int readModePage(const CommandSender& send, std::uint8_t page, std::span<std::uint8_t> pageBuffer);

// The capabilities page (2Ah) says whether the drive writes CD-R: 1 when
// bit 0 of page byte 3 is set, 0 otherwise or when the page cannot be read.
int queryWriterFlag(const CommandSender& send);

} // namespace device
