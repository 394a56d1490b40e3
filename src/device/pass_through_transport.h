#pragma once
#include <memory>
#include <string>

#include "device/pass_through_port.h"
#include "device/scsi_transport.h"

namespace device {

// The operating system's pass-through: at most 8 optical drives, each opened
// as a device node, commands sent as SG_IO requests with 14 bytes of sense
// and a time-out by the command's class (command_timeouts.h). The node opened for commands stays open until
// CloseDevice (or another SelectDevice); the next command reopens it.
class PassThroughTransport final : public ScsiTransport {
public:
    static constexpr std::size_t kMaxDrives = 8;

    explicit PassThroughTransport(TransportSettings settings, std::unique_ptr<PassThroughPort> port = makeSgIoPort());

    int ReadCdda(const CddaReadRequest& request) override;
    int ReadToc(int msf, std::span<std::uint8_t, kTocBufferLength> buffer) override;
    int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                    std::span<std::uint8_t> dataIn) override;
    int Init(int deviceIndex, int useWriterTable) override;
    int SelectDevice(int index) override;
    void holdDevice() override;
    void releaseDevice() override;

    // Opens the current entry's node unless a node is open; true when one is open.
    bool OpenDevice();
    // Closes the open node, if any.
    void CloseDevice();
    bool hasOpenDevice() const { return handle_ != nullptr; }

    // The request every command becomes.
    static SgIoRequest buildRequest(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                                    std::span<std::uint8_t> dataIn);

private:
    // Opens the node for reading and writing, else for reading only (then
    // readOnly, when given, is set).
    std::unique_ptr<PassThroughHandle> openPath(const std::string& path, bool* readOnly = nullptr);
    int sendOn(PassThroughHandle& handle, std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
               std::span<std::uint8_t> dataIn);
    // Turns a completed request into a SendCommand result, storing sense data.
    int completion(const SgIoRequest& request);
    void identify(PassThroughHandle& handle, DeviceEntry& entry);
    // A ready-made read: repeated up to RetryTimes attempts while the
    // request fails or ends in any status but GOOD.
    int readWithRetries(PassThroughHandle* handle, std::span<const std::uint8_t> cdb, std::span<std::uint8_t> dataIn);

    std::unique_ptr<PassThroughPort> port_;
    std::unique_ptr<PassThroughHandle> handle_;
    int selectedIndex_ = 0;
};

} // namespace device
