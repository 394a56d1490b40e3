#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace device {

// One CD device found by a scan. The three INQUIRY texts are kept exactly as
// the device sent them (blank padded, never trimmed).
struct DeviceEntry {
    std::string vendor;   // INQUIRY bytes 8-15
    std::string product;  // INQUIRY bytes 16-31
    std::string revision; // INQUIRY bytes 32-35
    int hostAdapter = 0;  // ASPI host adapter, or the pass-through path id
    int target = 0;
    int lun = 0;
    int writer = 0;       // 1 when the drive can write CD-R
    std::string devicePath; // pass-through only: the device node
    bool readOnly = false;  // pass-through only: the node opened for reading only (no write access)

    bool operator==(const DeviceEntry&) const = default;
};

// Both device tables hold this many entries.
inline constexpr std::size_t kDeviceTableSize = 16;
// INQUIRY allocation length used to identify a device.
inline constexpr std::size_t kInquiryLength = 100;

// Fills vendor, product and revision from INQUIRY data; a NUL byte ends a
// text as it would end the stored string.
void copyInquiryTexts(std::span<const std::uint8_t> inquiry, DeviceEntry& entry);

// "(host:target:lun)".
std::string addressText(const DeviceEntry& entry);
// Vendor, product and address with their padding, a blank between two
// fields only where the first fills its whole width: the recorder list and
// the import dialog's device box show devices this way.
std::string deviceListText(const DeviceEntry& entry);

} // namespace device
