// The exported entry points of Sonatrix's ASPI manager. The interface has no
// context argument, so the library keeps one manager for the process that
// loaded it; it presents the drives of vdrive.ini.
#include <cstdio>
#include <memory>
#include <optional>

#include "base/text_lookup.h"
#include "vdrive/aspi/aspi_manager.h"
#include "vdrive/drive_config.h"
#include "vdrive/virtual_drive.h"

namespace {

using vdrive::aspi_manager::AspiManager;
using vdrive::aspi_manager::TargetSet;

TargetSet loadVirtualDrives(const std::optional<std::filesystem::path>& configuration)
{
    std::filesystem::path file = configuration ? *configuration : vdrive::defaultConfigFile();
    vdrive::ConfigLoad load = vdrive::loadDriveConfigs(file);
    if (load.error) {
        std::fprintf(stderr, "%s\n", vdrive::describeConfigError(*load.error, base::TextLookup()).c_str());
        return TargetSet::failed();
    }
    std::vector<std::shared_ptr<base::ScsiTarget>> targets;
    for (auto& drive : vdrive::createDrives(load.drives))
        targets.push_back(std::shared_ptr<base::ScsiTarget>(std::move(drive)));
    return TargetSet(std::move(targets));
}

AspiManager& manager()
{
    static AspiManager instance(loadVirtualDrives);
    return instance;
}

} // namespace

#define SONATRIX_ASPI_EXPORT extern "C" __attribute__((visibility("default")))

SONATRIX_ASPI_EXPORT aspi::DWORD GetASPI32SupportInfo()
{
    return manager().supportInfo();
}

SONATRIX_ASPI_EXPORT aspi::DWORD SendASPI32Command(void* srb)
{
    return manager().send(srb);
}

SONATRIX_ASPI_EXPORT aspi::DWORD SonatrixASPIConfigure(const char* configurationFile)
{
    if (configurationFile && *configurationFile)
        manager().configure(std::filesystem::path(configurationFile));
    else
        manager().configure(std::nullopt);
    return aspi::SS_COMP;
}
