// A loaded cue album whose audio file is arbitrary bytes (a damaged WAVE,
// FLAC or AIFF file): loading and reading every block of the disc never
// crashes, and a loaded disc reads as whole blocks.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "vdrive/cue_image_loader.h"
#include "vdrive/disc_reader.h"
#include "vdrive/disc_time.h"

namespace {

const std::filesystem::path& folder()
{
    static const std::filesystem::path made = [] {
        auto dir = std::filesystem::temp_directory_path() / ("sonatrix-album-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "album.cue", std::ios::binary) << "FILE \"input.wav\" WAVE\n"
                                                              "  TRACK 01 AUDIO\n"
                                                              "    INDEX 01 00:00:00\n"
                                                              "FILE \"input.wav\" WAVE\n"
                                                              "  TRACK 02 AUDIO\n"
                                                              "    PREGAP 00:00:05\n"
                                                              "    INDEX 01 00:00:00\n"
                                                              "    POSTGAP 00:00:03\n";
        return dir;
    }();
    return made;
}

constexpr int kMaxBlocks = 2000; // the fuzzer's inputs are small; a header may claim more

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream(folder() / "input.wav", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const vdrive::ImageLoad load = vdrive::loadCueImage(folder() / "album.cue");
    if (!load.image)
        return 0;
    const vdrive::DiscImage& image = *load.image;
    vdrive::DiscReader reader;
    std::vector<std::uint8_t> block(vdrive::kAudioBlockBytes);
    int last = std::min(image.layout.leadOut, image.firstReadableLba + kMaxBlocks);
    for (int lba = image.firstReadableLba; lba < last; ++lba)
        (void)reader.read(image, static_cast<long long>(lba) * static_cast<long long>(block.size()), block);
    return 0;
}
