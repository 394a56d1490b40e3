#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The MMC command blocks the recorder drivers send, byte for byte. Bytes that
// are not named stay 0.
namespace driver {

struct CommandBlock {
    std::array<std::uint8_t, 12> bytes{};
    std::size_t length = 0;  // 6, 10 or 12

    std::span<const std::uint8_t> span() const { return {bytes.data(), length}; }
    std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
};

namespace cdb {

inline constexpr std::uint8_t kTestUnitReady = 0x00;
inline constexpr std::uint8_t kStartStopUnit = 0x1B;
inline constexpr std::uint8_t kWrite10 = 0x2A;
inline constexpr std::uint8_t kSynchronizeCache = 0x35;
inline constexpr std::uint8_t kReadDiscInformation = 0x51;
inline constexpr std::uint8_t kReadTrackInformation = 0x52;
inline constexpr std::uint8_t kSendOpcInformation = 0x54;
inline constexpr std::uint8_t kModeSelect10 = 0x55;
inline constexpr std::uint8_t kModeSense10 = 0x5A;
inline constexpr std::uint8_t kSendCueSheet = 0x5D;
inline constexpr std::uint8_t kBlank = 0xA1;
inline constexpr std::uint8_t kSetCdSpeed = 0xBB;

// Reply sizes of the information commands.
inline constexpr std::size_t kDiscInformationLength = 34;
inline constexpr std::size_t kTrackInformationLength = 16;

CommandBlock testUnitReady();
// Eject (unload) or load the tray.
CommandBlock startStopUnit(bool unload);
CommandBlock synchronizeCache();
CommandBlock modeSense10(std::uint8_t page, std::uint16_t allocationLength);
CommandBlock modeSelect10(std::uint16_t parameterListLength);
// factor × 177 kB/s; factor 0 asks for the maximum (FFFFh).
CommandBlock setCdSpeed(int factor);
CommandBlock readDiscInformation();
CommandBlock sendOpcInformation();
CommandBlock readTrackInformation();
// Immediate BLANK: minimal blank when full is false, the whole disc otherwise.
CommandBlock blank(bool full);
// The LBA is signed: the lead-in and the pause before track 1 lie below 0.
CommandBlock write10(std::int32_t lba, std::uint16_t blocks);
CommandBlock sendCueSheet(std::uint32_t length);

} // namespace cdb
} // namespace driver
