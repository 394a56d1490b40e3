#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vdrive/cd_text_packs.h"
#include "vdrive/disc_layout.h"

namespace vdrive {

// Receives the program area of a real write as it arrives and, when the
// session completes, puts <name>.bin, <name>.cue, <name>.cdt (with CD-TEXT)
// and <name>.sub (raw writes) in place. Until then the data lives in
// ".part" files that an abandoned session removes.
class ImageSink {
public:
    // base: folder / name without extension.
    static std::unique_ptr<ImageSink> open(const std::filesystem::path& base, bool withSubchannel);
    ~ImageSink();
    ImageSink(const ImageSink&) = delete;
    ImageSink& operator=(const ImageSink&) = delete;

    bool appendAudio(std::span<const std::uint8_t> sectors);
    bool appendSubchannel(std::span<const std::uint8_t> sub96);

    // The .cue path on success.
    std::optional<std::filesystem::path> commit(const DiscLayout& layout, const std::vector<CdTextPack>& packs);
    void discard();

private:
    ImageSink(std::filesystem::path base, bool withSubchannel);
    std::filesystem::path withExtension(const char* extension, bool part) const;

    std::filesystem::path base_;
    bool withSubchannel_;
    std::ofstream bin_;
    std::ofstream sub_;
    bool finished_ = false;
};

} // namespace vdrive
