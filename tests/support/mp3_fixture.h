#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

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

} // namespace testsupport
