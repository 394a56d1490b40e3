#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

// An audio file that libsndfile decodes (WAVE, FLAC, AIFF, ...), read as
// 16-bit little-endian stereo at any sample position, a piece at a time.
namespace vdrive {

class DecodedAudioFile {
public:
    // What a file holds, or why it cannot be a CD's audio.
    struct Probe {
        long long samples = 0;  // stereo sample frames
        std::string problem;    // empty when it is 16-bit 44,100 Hz stereo
    };
    static Probe probe(const std::filesystem::path& file);

    static std::unique_ptr<DecodedAudioFile> open(const std::filesystem::path& file);
    ~DecodedAudioFile();
    DecodedAudioFile(const DecodedAudioFile&) = delete;
    DecodedAudioFile& operator=(const DecodedAudioFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Bytes from byte offset (a multiple of 4 apart from its start) of the
    // audio; zeros past the end. False when the file cannot be read.
    bool read(long long offset, std::span<std::uint8_t> out);

private:
    struct Handle;
    DecodedAudioFile(std::filesystem::path path, std::unique_ptr<Handle> handle);

    std::filesystem::path path_;
    std::unique_ptr<Handle> handle_;
};

} // namespace vdrive
