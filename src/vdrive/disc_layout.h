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
    std::string songwriter;
    std::string isrc;           // 12 characters, or empty
};

struct DiscLayout {
    std::vector<DiscTrack> tracks;
    int leadOut = 0;            // LBA of the lead-out
    std::string title;
    std::string performer;
    std::string songwriter;
    std::string catalog;        // 13 digits (UPC/EAN), or empty
};

// A file that holds audio of the disc: raw sectors (little-endian samples,
// or big-endian for MOTOROLA) or an audio file decoded as it is read.
enum class AudioFileKind { Binary, Motorola, Decoded };

struct AudioSource {
    std::filesystem::path file;
    AudioFileKind kind = AudioFileKind::Binary;
    long long blocks = 0; // whole or started 2,352-byte blocks of audio it holds
};

// A run of the disc's blocks: from one source, or silence no file holds
// (a cue sheet's PREGAP or POSTGAP).
struct ImageSegment {
    int lba = 0;
    int blocks = 0;
    int source = -1;       // index into DiscImage::sources; -1 = silence
    long long block = 0;   // the first block within the source
};

// A disc whose program area is stored in audio files. An image that names
// no segments is one BINARY file (binFile) from firstReadableLba on.
struct DiscImage {
    DiscLayout layout;
    std::filesystem::path cueFile;
    std::filesystem::path binFile;   // the first file
    long long binFrameOfLba0 = 0;    // its sector that holds LBA 0 (single-file images)
    int firstReadableLba = 0;        // negative when the files hold track 1's pre-gap
    std::filesystem::path cdTextFile; // raw CD-TEXT packs (CDTEXTFILE), when the cue names one
    std::vector<AudioSource> sources;
    std::vector<ImageSegment> segments; // in disc order, from firstReadableLba to the lead-out
};

} // namespace vdrive
