#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/cdda_read_request.h"
#include "device/device_entry.h"
#include "device/scsi_commands.h"
#include "device/transport_settings.h"

namespace device {

// Results of SendCommand.
inline constexpr int kSendGood = 0;           // GOOD status
inline constexpr int kSendFailed = 1;         // failed without sense data
inline constexpr int kSendCheckCondition = 2; // CHECK CONDITION, sense stored (GetSense)
inline constexpr int kSendNoDevice = -1;      // ASPI: no device has been scanned

// The way every command reaches a CD device: a table of the CD devices found,
// the writers among them, a current device, one generic send operation with
// 14 bytes of sense data, and a few ready-made commands.
//
// The ready-made commands return non-zero for success and 0 for failure.
// A transport is used by one thread at a time.
class ScsiTransport {
public:
    ScsiTransport(const ScsiTransport&) = delete;
    ScsiTransport& operator=(const ScsiTransport&) = delete;
    virtual ~ScsiTransport() = default;

    // START STOP UNIT with LoEj: opens the tray.
    virtual int Eject();
    // START STOP UNIT with every bit clear: stops the unit (and audio play).
    virtual int StopUnit();
    // PLAY AUDIO(12) from startLba for endLba - startLba blocks.
    virtual int PlayAudio(std::uint32_t startLba, std::uint32_t endLba);
    // Reads request.blockCount audio blocks with the reader type's command.
    virtual int ReadCdda(const CddaReadRequest& request);
    // READ TOC format 0 in MSF (msf == 1) or LBA form; the buffer is cleared first.
    virtual int ReadToc(int msf, std::span<std::uint8_t, kTocBufferLength> buffer);
    // The sense data of the last command that ended in CHECK CONDITION.
    virtual void GetSense(std::span<std::uint8_t, kSenseLength> out) const;
    // Sends one CDB (6, 10 or 12 bytes) to the current device. A non-empty
    // dataOut makes the data phase an output of those bytes; otherwise it is
    // an input into dataIn (empty for a command without data).
    // Returns kSendGood, kSendFailed, kSendCheckCondition or kSendNoDevice.
    virtual int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                            std::span<std::uint8_t> dataIn) = 0;
    // Loads the access method, scans the devices and makes deviceIndex of the
    // writer table (useWriterTable != 0) or of the device table current.
    virtual int Init(int deviceIndex, int useWriterTable) = 0;
    // Makes an entry of the table in use current, without a rescan.
    virtual int SelectDevice(int index) = 0;
    // A write session keeps the device open from its first command to its
    // end (holdDevice), and an eject lets it go (releaseDevice) so that the
    // next command opens it afresh. Transports without a handle of their own
    // do nothing.
    virtual void holdDevice() {}
    virtual void releaseDevice() {}

    bool isPassThrough() const { return isPassThrough_; }
    bool usesWriterTable() const { return useWriterTable_; }
    int currentIndex() const { return currentIndex_; }
    const std::vector<DeviceEntry>& devices() const { return devices_; }
    const std::vector<DeviceEntry>& writers() const { return writers_; }
    // The current entry of the table in use; nullptr when that table is empty.
    const DeviceEntry* currentEntry() const;

    // True when the kernel refused the last audio read outright (EPERM):
    // Linux lets the vendor read commands D4h and D8h through only with
    // CAP_SYS_RAWIO, while READ CD (the "Generic" reader type) needs nothing.
    bool readRefusedByKernel() const { return readRefusedByKernel_; }

    const TransportSettings& settings() const { return settings_; }
    // The reader type takes effect with the next audio read.
    void setCdRomType(int cdRomType) { settings_.cdRomType = cdRomType; }

protected:
    ScsiTransport(TransportSettings settings, bool isPassThrough);

    const std::vector<DeviceEntry>& tableInUse() const { return useWriterTable_ ? writers_ : devices_; }
    void setUseWriterTable(int flag) { useWriterTable_ = flag != 0; }
    void setCurrentIndex(int index) { currentIndex_ = index; }
    // Empties both tables.
    void clearTables();
    // Adds a scanned device (and, when it writes, its copy to the writer
    // table). False when the device table is full.
    bool addDevice(const DeviceEntry& entry);
    // deviceIndex when it lies inside the table in use, else 0.
    int indexInTable(int deviceIndex) const;
    // Copies at most 14 bytes into the sense buffer; the rest is cleared.
    void storeSense(std::span<const std::uint8_t> sense);
    std::uint8_t lastSenseKey() const { return sense_[2] & 0x0F; }
    int retryTimes() const { return effectiveRetryTimes(settings_.retryTimes); }
    void setReadRefusedByKernel(bool refused) { readRefusedByKernel_ = refused; }

private:
    TransportSettings settings_;
    bool isPassThrough_;
    bool useWriterTable_ = true;
    int currentIndex_ = 0;
    std::vector<DeviceEntry> devices_;
    std::vector<DeviceEntry> writers_;
    std::array<std::uint8_t, kSenseLength> sense_{};
    bool readRefusedByKernel_ = false;
};

} // namespace device
