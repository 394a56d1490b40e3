#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The narrow seam between the pass-through transport and the operating
// system: find the optical drives, open one, and perform one SG_IO-like
// request or one address query on it. The Linux form uses SG_IO; tests and
// the virtual drive plug in their own.
namespace device {

enum class SgDirection { None, ToDevice, FromDevice };

// One request, as sg_io_hdr carries it: what is sent, then what came back.
struct SgIoRequest {
    SgDirection direction = SgDirection::None;
    std::vector<std::uint8_t> cdb;        // at most 16 bytes
    std::span<const std::uint8_t> dataOut; // ToDevice
    std::span<std::uint8_t> dataIn;        // FromDevice
    std::uint8_t senseCapacity = 0;        // mx_sb_len
    std::uint32_t timeoutMs = 0;

    std::uint8_t status = 0;      // SCSI status byte
    std::uint16_t hostStatus = 0;
    std::uint16_t driverStatus = 0;
    std::uint8_t senseWritten = 0; // sb_len_wr
    std::array<std::uint8_t, 32> sense{};
    int residual = 0;
    int systemError = 0;          // errno when the request did not reach the device
};

// Where a device sits on the bus.
struct ScsiAddress {
    int host = 0;
    int channel = 0; // the path id
    int target = 0;
    int lun = 0;
};

// An open device node.
class PassThroughHandle {
public:
    virtual ~PassThroughHandle() = default;
    // False when the request could not be issued at all (the ioctl failed).
    virtual bool execute(SgIoRequest& request) = 0;
    // False when the address query failed.
    virtual bool scsiAddress(ScsiAddress& address) = 0;
};

enum class OpenMode { ReadWrite, ReadOnly };

class PassThroughPort {
public:
    virtual ~PassThroughPort() = default;
    // The optical drives' device nodes, in order.
    virtual std::vector<std::string> opticalDrives() = 0;
    // Opens a node (never blocking on an empty tray); nullptr on failure.
    virtual std::unique_ptr<PassThroughHandle> open(const std::string& path, OpenMode mode) = 0;
};

// The Linux port: /dev/sr0, /dev/sr1, ... through SG_IO.
std::unique_ptr<PassThroughPort> makeSgIoPort();

} // namespace device
