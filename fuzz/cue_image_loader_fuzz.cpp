// The cue image loader on arbitrary cue sheets: never a crash, and a loaded
// image describes a disc whose tracks lie inside it and whose blocks all
// come from inside its files or from silence.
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
    const vdrive::DiscImage& image = *load.image;
    const auto& layout = image.layout;
    if (layout.tracks.empty() || layout.tracks.back().start >= layout.leadOut)
        __builtin_trap();
    // The segments cover the disc without a hole, each inside its file.
    int next = image.firstReadableLba;
    for (const auto& segment : image.segments) {
        if (segment.lba != next || segment.blocks <= 0)
            __builtin_trap();
        if (segment.source >= 0) {
            const auto& source = image.sources.at(static_cast<std::size_t>(segment.source));
            if (segment.block < 0 || segment.block + segment.blocks > source.blocks)
                __builtin_trap();
        }
        next += segment.blocks;
    }
    if (next != layout.leadOut)
        __builtin_trap();
    (void)vdrive::buildCdTextPacks(layout);
    return 0;
}
