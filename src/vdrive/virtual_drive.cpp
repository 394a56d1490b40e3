#include "vdrive/virtual_drive.h"

#include "vdrive/drive_core.h"

namespace vdrive {

VirtualDrive::VirtualDrive(VirtualDriveConfig config, DriveEnvironment environment)
    : core_(std::make_unique<DriveCore>(std::move(config), std::move(environment)))
{
}

VirtualDrive::~VirtualDrive() = default;

base::ScsiResult VirtualDrive::execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                                 std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(mutex_);
    return core_->execute(cdb, direction, buffer);
}

const VirtualDriveConfig& VirtualDrive::config() const
{
    return core_->config();
}

DriveStatus VirtualDrive::status() const
{
    std::lock_guard lock(mutex_);
    return core_->status();
}

void VirtualDrive::insertBlank(MediumKind kind)
{
    std::lock_guard lock(mutex_);
    core_->insertBlank(kind);
}

std::optional<ImageError> VirtualDrive::insertImage(const std::filesystem::path& cueFile, MediumKind kind)
{
    std::lock_guard lock(mutex_);
    return core_->insertImage(cueFile, kind);
}

void VirtualDrive::removeMedium()
{
    std::lock_guard lock(mutex_);
    core_->removeMedium();
}

void VirtualDrive::openTray()
{
    std::lock_guard lock(mutex_);
    core_->openTray();
}

void VirtualDrive::closeTray()
{
    std::lock_guard lock(mutex_);
    core_->closeTray();
}

std::vector<std::unique_ptr<VirtualDrive>> createDrives(const std::vector<VirtualDriveConfig>& configs)
{
    std::vector<std::unique_ptr<VirtualDrive>> drives;
    for (const auto& c : configs)
        drives.push_back(std::make_unique<VirtualDrive>(c));
    return drives;
}

} // namespace vdrive
