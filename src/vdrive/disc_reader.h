#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>

#include "vdrive/disc_layout.h"

// The audio of a loaded or written disc as the laser meets it: one stream of
// bytes where position 0 is the first byte of LBA 0. What lies before the
// first readable block, after the lead-out or in silence no file holds reads
// as zeros. Files are read as needed, never loaded whole.
namespace vdrive {

class DecodedAudioFile;

class DiscReader {
public:
    DiscReader();
    ~DiscReader();
    DiscReader(const DiscReader&) = delete;
    DiscReader& operator=(const DiscReader&) = delete;

    // False when a file cannot be read where it should hold the audio.
    bool read(const DiscImage& image, long long from, std::span<std::uint8_t> out);
    void close();

private:
    // Bytes of one source from a byte offset of its audio (16-bit
    // little-endian stereo, as on the disc); zeros past its end.
    bool readSource(const AudioSource& source, long long offset, std::span<std::uint8_t> out);
    bool readRaw(const AudioSource& source, long long offset, std::span<std::uint8_t> out);

    std::ifstream in_;
    std::filesystem::path rawPath_;
    std::unique_ptr<DecodedAudioFile> decoded_;
};

// The segments of an image that names none: its BINARY file from its first
// readable block to the lead-out.
std::vector<ImageSegment> segmentsOf(const DiscImage& image);

} // namespace vdrive
