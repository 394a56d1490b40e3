#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// ID3 tags of MP3 files, read with TagLib.
namespace audio {

// Texts are UTF-8, cut to 259 bytes on a character boundary. A missing or
// damaged tag gives empty texts.
struct Mp3Tags {
    std::string title;  // ID3v2 title frame, else the ID3v1 title
    std::string artist; // lead performer
    std::string album;
    // Size in bytes of an ID3v2 tag at the very start of the file, header
    // and footer included (0: none). The reader skips this many bytes.
    std::uint64_t id3v2Size = 0;
};

inline constexpr std::size_t kMaxTagTextBytes = 259;

Mp3Tags readMp3Tags(const std::filesystem::path& path);
// The same for a file held in memory.
Mp3Tags readMp3Tags(std::span<const std::uint8_t> bytes);

} // namespace audio
