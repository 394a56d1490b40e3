#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vdrive/cd_text_packs.h"
#include "vdrive/disc_layout.h"
#include "vdrive/drive_environment.h"

namespace vdrive {

// Receives the program area of a real write as it arrives and, when the
// session completes, puts <name>.bin, <name>.cue, <name>.cdt (with CD-TEXT)
// and <name>.sub (raw writes) in place and on stable storage. Until then
// the data lives in ".part" files that an abandoned session removes.
class ImageSink {
public:
    // base: folder / name without extension.
    static std::unique_ptr<ImageSink> open(const std::filesystem::path& base, bool withSubchannel, FileSync sync);
    ~ImageSink();
    ImageSink(const ImageSink&) = delete;
    ImageSink& operator=(const ImageSink&) = delete;

    // A failed append is remembered: commit then fails.
    void appendAudio(std::span<const std::uint8_t> sectors);
    void appendSubchannel(std::span<const std::uint8_t> sub96);

    // Every file synced, renamed into place and the folder synced: the .cue
    // path; nothing when any step failed (nothing is left in place then).
    std::optional<std::filesystem::path> commit(const DiscLayout& layout, const std::vector<CdTextPack>& packs);
    void discard();

private:
    ImageSink(std::filesystem::path base, bool withSubchannel, FileSync sync);
    std::filesystem::path withExtension(const char* extension, bool part) const;
    // A file written through a buffer, so that raw writes of one block at a
    // time do not cost a system call each.
    struct Output {
        int fd = -1;
        std::vector<std::uint8_t> pending;
    };
    void append(Output& out, std::span<const std::uint8_t> bytes);
    bool flush(Output& out);
    bool writeSyncedFile(const std::filesystem::path& path, std::string_view bytes);
    bool syncFolder();
    void closeFiles();

    std::filesystem::path base_;
    bool withSubchannel_;
    FileSync sync_;
    Output bin_;
    Output sub_;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace vdrive
