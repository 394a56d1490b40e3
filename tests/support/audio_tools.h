#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/wave_fixture.h"

// Running the Debian tools that make and check real audio files (flac,
// oggenc, opusenc, sox, lame, mpg123 and their decoders), and the sources
// the tests feed them.
namespace testsupport {

// Runs a shell command; true when it exited with status 0.
bool run(const std::string& command);
// True when the program is on PATH.
bool haveTool(const std::string& name);
// A path in single quotes for a shell command.
std::string shellQuoted(const std::filesystem::path& path);

// The file's 16-bit little-endian values.
std::vector<std::int16_t> readSamples(const std::filesystem::path& path);
// Any file sox reads, as its 16-bit samples at its own rate and channels
// (sox only changes the container; no dither is asked for).
std::optional<std::vector<std::int16_t>> soxSamples(const std::filesystem::path& file);

// Music-like samples of the spec's bit depth, interleaved: two tones that
// differ per channel and a little noise, about -6 dB at their loudest, so
// that every bit of a 24-bit sample is used. Deterministic.
std::vector<std::int32_t> musicSamples(const WaveSpec& spec);
// A canonical WAVE file holding the samples (values of the spec's bit depth).
void writeWaveSamples(const std::filesystem::path& path, const WaveSpec& spec, const std::vector<std::int32_t>& samples);

// Tags to give an encoded file.
struct SourceTags {
    std::string title;
    std::string artist;
    std::string album;
};

// Encodes a WAVE file with a Debian tool into the format of out's extension:
// .flac (flac), .ogg (oggenc), .opus (opusenc) or .aif/.aiff (sox, without
// tags). True on success.
bool encodeWave(const std::filesystem::path& wave, const std::filesystem::path& out, const SourceTags& tags = {});
// True when the encoders and decoders of those formats are installed.
bool haveSoundFileTools();

} // namespace testsupport
