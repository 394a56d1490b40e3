#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

// The WAVE file an extracted track is written to: the 44-byte header of
// 44,100 Hz 16-bit stereo PCM first, with a data size of 0, then the audio
// run by run; the header is rewritten with the real size at the end. A file
// left unfinished (a failure, a cancel) keeps its 0-size header.
namespace cdimport {

inline constexpr std::size_t kWaveHeaderLength = 44;

// The header for dataBytes of CD audio.
std::array<std::uint8_t, kWaveHeaderLength> cdWaveHeader(std::uint32_t dataBytes);

class WaveTrackFile {
public:
    virtual ~WaveTrackFile() = default;
    // Appends audio at the end; false on a write failure (error() says why).
    virtual bool append(std::span<const std::uint8_t> audio) = 0;
    // Rewrites the header with the bytes appended, has the file system
    // confirm the data (fsync) and closes the file; false when any step failed.
    virtual bool finish() = 0;
    // The reason of the last failure, in the system's words.
    virtual std::string error() const = 0;
};

// Creates the file (truncating an existing one) and writes the header with a
// data size of 0; null, with the reason in error, when that fails.
using WaveFileOpener =
    std::function<std::unique_ptr<WaveTrackFile>(const std::filesystem::path& path, std::string& error)>;

std::unique_ptr<WaveTrackFile> createWaveTrackFile(const std::filesystem::path& path, std::string& error);

} // namespace cdimport
