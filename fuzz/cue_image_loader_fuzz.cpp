// The cue image loader on arbitrary cue sheets: never a crash, and a loaded
// image describes a disc whose tracks lie inside its binary file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/text_lookup.h"
#include "vdrive/cd_text_packs.h"
#include "vdrive/cue_image_loader.h"

namespace {

// A folder with a binary file of 30 sectors and a CD-TEXT file of two packs
// that the cue text may name ("a.bin", "a.cdt").
const std::filesystem::path& folder()
{
    static const std::filesystem::path made = [] {
        auto dir = std::filesystem::temp_directory_path() / ("sonatrix-cue-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "a.bin", std::ios::binary) << std::string(30 * 2352, '\x11');
        std::ofstream(dir / "a.cdt", std::ios::binary) << std::string(2 * 18, '\x80');
        return dir;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto cue = folder() / "input.cue";
    std::ofstream(cue, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    const vdrive::ImageLoad load = vdrive::loadCueImage(cue);
    if (load.error)
        (void)vdrive::describeImageError(*load.error, base::TextLookup());
    if (!load.image)
        return 0;
    const auto& layout = load.image->layout;
    if (layout.tracks.empty() || layout.leadOut > 30 || layout.tracks.back().start >= layout.leadOut)
        __builtin_trap();
    (void)vdrive::buildCdTextPacks(layout);
    return 0;
}
