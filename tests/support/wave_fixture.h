#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writers of WAVE files for tests: a canonical file of a given format with a
// deterministic sample pattern, and the pieces to build unusual ones.
namespace testsupport {

struct WaveSpec {
    std::uint32_t sampleRate = 44100;
    std::uint16_t channels = 2;
    std::uint16_t bitsPerSample = 16;
    std::uint32_t frames = 0; // sample frames (one sample per channel)
    std::uint16_t formatTag = 1; // PCM; formatBody writes it as it is
};

// The 16-bit value of the pattern at a frame and channel. It walks through
// positive and negative values and differs between channels.
std::int16_t patternSample(std::uint32_t frame, std::uint16_t channel);

// Sample bytes of frames [firstFrame, firstFrame + frames) of the pattern in
// the spec's format (8-bit unsigned, 16/24/32-bit signed little-endian, the
// pattern value in the most significant bits).
std::string patternBytes(const WaveSpec& spec, std::uint32_t firstFrame, std::uint32_t frames);

// A chunk: 4-byte identifier, little-endian body size, body, and the pad
// byte that follows an odd-sized body. The size is the body's unless
// statedSize is given.
std::string chunk(std::string_view id, std::string_view body, std::optional<std::uint32_t> statedSize = {});

// A "fmt " body of bodySize bytes: the 16 bytes of the format record (the
// spec's format tag, the block align and byte rate of the spec), then the
// extra size field 0 and zero bytes, cut to bodySize when that is shorter.
std::string formatBody(const WaveSpec& spec, std::size_t bodySize = 16);

// "RIFF", size, "WAVE", then the chunks. The RIFF size is 4 + the chunks'
// length unless riffSize is given.
std::string riffFile(std::string_view chunks, std::optional<std::uint32_t> riffSize = {});

// A canonical file: "fmt " (16 bytes) and one "data" chunk with the pattern
// (with the spec's format tag; the samples are PCM all the same).
std::string waveFileBytes(const WaveSpec& spec);
void writeWaveFile(const std::filesystem::path& path, const WaveSpec& spec);

// A signal of known loudness: a 1 kHz sine at 44,100 Hz with the same
// samples in both channels, interleaved. Its peak is peakDb dBFS; at -20 it
// measures -20.0 LUFS.
std::vector<std::int16_t> stereoSine(double peakDb, double seconds);
// A canonical 44,100 Hz stereo WAVE file holding those samples.
void writeSineWaveFile(const std::filesystem::path& path, double peakDb, double seconds);

} // namespace testsupport
