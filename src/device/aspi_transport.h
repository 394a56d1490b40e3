#pragma once
#include <array>
#include <cstdint>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/dynamic_library.h"
#include "device/event_descriptor.h"
#include "device/scsi_transport.h"
#include "base/aspi_srb.h"

namespace device {

// The ASPI manager a transport with these settings loads: the named one, or
// Sonatrix's own in the program directory (in an installed tree, in
// lib/sonatrix beside the program's bin directory).
std::filesystem::path aspiLibraryPath(const TransportSettings& settings);

// Commands through an ASPI manager library loaded at run time (Sonatrix's
// own, from the program directory, unless the settings name another). Each
// command is submitted with event notification and waited for without a time
// limit. Set-up failures are shown as information messages 138-142.
class AspiTransport final : public ScsiTransport {
public:
    AspiTransport(TransportSettings settings, base::Prompter& prompter, const base::TextLookup& texts);

    int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                    std::span<std::uint8_t> dataIn) override;
    int Init(int deviceIndex, int useWriterTable) override;
    int SelectDevice(int index) override;

    // The library Init loads.
    std::filesystem::path libraryPath() const { return aspiLibraryPath(settings()); }

private:
    struct Address {
        int hostAdapter;
        int target;
        int lun;
    };

    bool loadManager();
    bool scan();
    void scanTarget(int hostAdapter, int target, int lun);
    int execute(const Address& address, std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                std::span<std::uint8_t> dataIn);
    void showInformation(int messageId);

    base::Prompter& prompter_;
    const base::TextLookup& texts_;
    DynamicLibrary library_;
    aspi::SendASPI32CommandFunction sendCommand_ = nullptr;
    aspi::GetASPI32SupportInfoFunction getSupportInfo_ = nullptr;
    // One request block per CDB length (6, 10, 12) and one completion event,
    // reused for every command.
    std::array<aspi::SRB_ExecSCSICmd, 3> requests_{};
    EventDescriptor done_;
};

} // namespace device
