#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace audio {

// The PCM format a WAVE file holds.
struct WaveFormat {
    std::uint32_t sampleRate = 44100;
    std::uint16_t channels = 2;
    std::uint16_t bitsPerSample = 16;
};

// The canonical 44-byte header of a PCM WAVE file ("RIFF", "fmt " with
// format tag 1, "data") holding dataBytes of samples.
std::array<std::uint8_t, 44> waveHeader(const WaveFormat& format, std::uint32_t dataBytes);

// Writes a PCM WAVE file: the header first with a data size of 0, then the
// samples as they come; close() writes the header with the real sizes and
// syncs the file to stable storage, and only then reports success. A writer
// that goes away without close() (a failure or a cancel) leaves the file as
// it is, with its 0-size header, so that nothing takes it for complete.
class WaveWriter {
public:
    // Creates (or truncates) the file and writes the 0-size header; check ok().
    WaveWriter(const std::filesystem::path& path, const WaveFormat& format);
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // False once anything failed; error() then holds the errno.
    bool ok() const { return error_ == 0 && fd_ >= 0; }
    int error() const { return error_; }
    // The system's text of the failure.
    std::string errorText() const;

    // Appends samples; false (and the writer failed) when they could not all
    // be written or the data would exceed the 32-bit sizes of the format.
    bool write(std::span<const std::uint8_t> samples);
    // Rewrites the header, syncs and closes; true only when all of it
    // reached the file system.
    bool close();

    std::uint64_t dataBytes() const { return dataBytes_; }

private:
    bool writeAll(const std::uint8_t* data, std::size_t size, std::int64_t offset);
    void fail(int error);

    int fd_ = -1;
    int error_ = 0;
    WaveFormat format_;
    std::uint64_t dataBytes_ = 0;
};

} // namespace audio
