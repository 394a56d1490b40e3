// The virtual drive's configuration on arbitrary vdrive.ini text: never a
// crash; a refusal names a line of the text; a drive made from an accepted
// section answers the commands a host sends first.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "base/text_lookup.h"
#include "vdrive/drive_config.h"
#include "vdrive/virtual_drive.h"

namespace {

const std::filesystem::path& folder()
{
    static const std::filesystem::path made = [] {
        auto dir = std::filesystem::temp_directory_path() / ("sonatrix-config-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return made;
}

void sendFirstCommands(vdrive::VirtualDrive& drive)
{
    const std::array<std::array<std::uint8_t, 12>, 6> cdbs{{
        {0x12, 0, 0, 0, 96, 0},                            // INQUIRY
        {0x00, 0, 0, 0, 0, 0},                             // TEST UNIT READY
        {0x5A, 0, 0x3F, 0, 0, 0, 0, 0x01, 0, 0},           // MODE SENSE, all pages
        {0x46, 0, 0, 0, 0, 0, 0, 0x01, 0, 0},              // GET CONFIGURATION
        {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0},                // READ DISC INFORMATION
        {0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 28, 0},          // READ TOC, ATIP
    }};
    std::array<std::uint8_t, 256> buffer{};
    for (const auto& cdb : cdbs)
        (void)drive.execute(cdb, base::DataDirection::In, buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vdrive::ConfigLoad load = vdrive::parseDriveConfigs(text, folder() / "vdrive.ini");
    if (load.error) {
        if (!load.drives.empty())
            __builtin_trap();
        (void)vdrive::describeConfigError(*load.error, base::TextLookup());
        return 0;
    }
    for (auto config : load.drives) {
        if (vdrive::needsImage(config.medium.kind))
            continue; // images are the cue loader's target
        config.persistState = false;
        config.imageFolder = folder();
        vdrive::VirtualDrive drive(config);
        sendFirstCommands(drive);
    }
    return 0;
}
