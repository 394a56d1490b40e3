#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "vdrive/disc_layout.h"

// The audio of a loaded or written disc as the laser meets it: one stream of
// bytes where position 0 is the first byte of LBA 0. What lies before the
// first readable block, after the lead-out or in silence the file does not
// hold reads as zeros.
namespace vdrive {

// The sector of the image's file that holds the block, or -1 when the
// block is silence the file does not hold or lies outside the readable area.
long long fileFrameOf(const DiscImage& image, int lba);

class DiscReader {
public:
    // False when the file cannot be read where it should hold the audio.
    bool read(const DiscImage& image, long long from, std::span<std::uint8_t> out);
    void close();

private:
    bool readFile(const std::filesystem::path& file, long long offset, std::span<std::uint8_t> out);

    std::ifstream in_;
    std::filesystem::path path_;
};

} // namespace vdrive
