#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "vdrive/cue_image_loader.h"
#include "vdrive/drive_config.h"
#include "vdrive/drive_environment.h"
#include "base/scsi_exchange.h"

// A software MMC-3 CD recorder and reader. It executes command blocks the
// way a strict drive does, records what a completed write put on the disc as
// a cue/bin image, and plays back written or loaded images.
namespace vdrive {

class DriveCore;

struct DriveStatus {
    MediumKind medium = MediumKind::None;
    bool trayOpen = false;
    std::filesystem::path image;      // .cue of the disc in the drive, when it has one
    std::filesystem::path lastImage;  // .cue of the last completed real write
    std::filesystem::path lastReport; // report of the last session, test writes included
    bool sessionOpen = false;         // a write is in progress
};

class VirtualDrive final : public base::ScsiTarget {
public:
    // Starts with the medium of the state file when the configuration keeps
    // one (and it exists), else with the configured medium.
    explicit VirtualDrive(VirtualDriveConfig config, DriveEnvironment environment = {});
    ~VirtualDrive() override;
    VirtualDrive(const VirtualDrive&) = delete;
    VirtualDrive& operator=(const VirtualDrive&) = delete;

    // Thread-safe: commands are executed one at a time.
    base::ScsiResult execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                       std::span<std::uint8_t> buffer) override;

    const VirtualDriveConfig& config() const;
    DriveStatus status() const;

    // What a user does at the tray. Each change ends a write in progress and
    // is kept in the state file.
    void insertBlank(MediumKind kind); // BlankCdR or BlankCdRw
    // Loads a cue/bin; on failure the tray is left empty and the error returned.
    std::optional<ImageError> insertImage(const std::filesystem::path& cueFile,
                                          MediumKind kind = MediumKind::PressedDisc);
    void removeMedium();
    void openTray();
    void closeTray();

private:
    mutable std::mutex mutex_;
    std::unique_ptr<DriveCore> core_;
};

// One drive per configuration, in order.
std::vector<std::unique_ptr<VirtualDrive>> createDrives(const std::vector<VirtualDriveConfig>& configs);

} // namespace vdrive
