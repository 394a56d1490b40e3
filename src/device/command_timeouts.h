#pragma once
#include <cstdint>
#include <span>

namespace device {

// How long the kernel waits for a command before it gives up, by the
// command's class: reads, TEST UNIT READY and every other short command 30 s;
// writes (WRITE, SEND CUE SHEET, MODE SELECT, OPC, loading the tray) 60 s; the
// commands that finish a disc — SYNCHRONIZE CACHE, CLOSE TRACK/SESSION and a
// BLANK without its IMMED bit — 30 minutes.
inline constexpr std::uint32_t kShortCommandTimeoutMs = 30 * 1000;
inline constexpr std::uint32_t kWriteCommandTimeoutMs = 60 * 1000;
inline constexpr std::uint32_t kFinishingCommandTimeoutMs = 30 * 60 * 1000;

std::uint32_t commandTimeoutMs(std::span<const std::uint8_t> cdb);

} // namespace device
