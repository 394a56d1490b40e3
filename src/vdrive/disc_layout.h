#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The layout of a written or loaded disc as the drive reports it: tracks with
// their indexes, the lead-out, and the CD-TEXT titles and performers.
namespace vdrive {

struct DiscTrack {
    int number = 1;
    std::uint8_t control = 0;   // Q CONTROL nibble: 0 = two-channel audio, copy 2, pre-emphasis 1
    int pregapStart = 0;        // LBA of index 0 (the same as start when there is no pre-gap)
    int start = 0;              // LBA of index 1
    std::vector<int> indexes;   // LBAs of index 2, 3, ...
    std::string title;          // UTF-8
    std::string performer;
    std::string isrc;           // 12 characters, or empty
};

struct DiscLayout {
    std::vector<DiscTrack> tracks;
    int leadOut = 0;            // LBA of the lead-out
    std::string title;
    std::string performer;
    std::string catalog;        // 13 digits (UPC/EAN), or empty
};

// Silence of the disc that its file does not hold (a cue sheet's PREGAP or
// POSTGAP): blocks [lba, lba + blocks) read as zeros, and the file's sectors
// after them belong to the blocks that follow.
struct SilentSpan {
    int lba = 0;
    int blocks = 0;
};

// A disc whose program area is stored in a BINARY file of 2,352-byte sectors.
struct DiscImage {
    DiscLayout layout;
    std::filesystem::path cueFile;
    std::filesystem::path binFile;
    long long binFrameOfLba0 = 0; // sector of the file that holds LBA 0 (the first block after any silence)
    int firstReadableLba = 0;     // negative when the file holds track 1's pre-gap
    std::filesystem::path cdTextFile; // raw CD-TEXT packs (CDTEXTFILE), when the cue names one
    std::vector<SilentSpan> silence;  // in disc order
};

} // namespace vdrive
