#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writers of small MP3 files for tests: silent MPEG-1 Layer III frames at
// 128 kbit/s and 44,100 Hz (417 bytes each, 1,152 samples), after an
// ID3v2.4 tag with UTF-8 title, artist and album frames when any is given.
namespace testsupport {

struct Mp3Spec {
    std::string title;
    std::string artist;
    std::string album;
    std::size_t frames = 160;           // 66,720 bytes of audio
    std::optional<std::size_t> size;    // cut or filled with zeros to this size
};

inline constexpr std::size_t kMp3FrameBytes = 417;

// The ID3v2.4 tag alone (empty when the spec has no texts).
std::string id3v24Tag(const Mp3Spec& spec);
std::string mp3FileBytes(const Mp3Spec& spec);
void writeMp3File(const std::filesystem::path& path, const Mp3Spec& spec);

// Helpers for MP3 fixtures made with Debian's lame and checked with
// Debian's mpg123, independent of the reader under test.

// Offsets of the consecutive MPEG-1 Layer III frames of a file that holds
// nothing else (as lame writes it), from the first frame header on.
std::vector<std::size_t> mpeg1Layer3FrameStarts(std::string_view bytes);

// `size` pseudo-random bytes (the same for the same seed) holding frame
// syncs and, every few hundred bytes, a valid frame header of one MPEG
// format or another that no frame of the same format follows.
std::string randomBytesWithSyncs(std::size_t size, std::uint32_t seed);

// Decodes with Debian's mpg123, gapless trimming off, to raw 16-bit samples
// at the file's own rate; empty when mpg123 fails.
std::optional<std::vector<std::int16_t>> mpg123Decode(const std::filesystem::path& mp3,
                                                      const std::filesystem::path& scratch);

} // namespace testsupport
