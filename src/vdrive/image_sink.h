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
// How the drive's laser puts the audio on the disc: shifted by its write
// offset, and a marginal block it does not notice.
struct RecordingFlaws {
    // Audio sent for sample p lands at p + writeOffsetSamples: a positive
    // offset puts zeros before the first sample and loses the last ones into
    // the lead-out, a negative one loses the first samples into the pause
    // and leaves zeros at the end. The program area keeps its length.
    int writeOffsetSamples = 0;
    std::optional<int> corruptBlock; // recorded with changed bytes (LBA of the program area)
};

class ImageSink {
public:
    // base: folder / name without extension.
    static std::unique_ptr<ImageSink> open(const std::filesystem::path& base, bool withSubchannel, FileSync sync,
                                           RecordingFlaws flaws = {});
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
    ImageSink(std::filesystem::path base, bool withSubchannel, FileSync sync, RecordingFlaws flaws);
    // Audio as it reaches the disc, in order from LBA 0.
    void record(std::span<const std::uint8_t> bytes);
    // What is still held back (or owed) by the write offset when the lead-out comes.
    void finishProgramArea();
    std::filesystem::path withExtension(const char* extension, bool part) const;
    // A file written through a buffer, so that raw writes of one block at a
    // time do not cost a system call each.
    struct Output {
        int fd = -1;
        std::vector<std::uint8_t> pending;
        std::uint64_t written = 0;     // bytes in the file
        std::uint64_t handedOver = 0;  // bytes whose write-out to the disk has been started
    };
    void append(Output& out, std::span<const std::uint8_t> bytes);
    bool write(Output& out, std::span<const std::uint8_t> bytes);
    bool flush(Output& out);
    bool writeSyncedFile(const std::filesystem::path& path, std::string_view bytes);
    bool syncFolder();
    void closeFiles();

    std::filesystem::path base_;
    bool withSubchannel_;
    FileSync sync_;
    Output bin_;
    Output sub_;
    RecordingFlaws flaws_;
    std::vector<std::uint8_t> heldBack_; // the last bytes sent, still before their place on the disc
    std::size_t toDrop_ = 0;             // first bytes sent that a negative offset puts before LBA 0
    std::size_t dropped_ = 0;
    long long recorded_ = 0;             // bytes of the .bin so far
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace vdrive
