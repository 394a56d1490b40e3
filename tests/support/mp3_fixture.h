#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers for MP3 fixtures that are made with Debian's lame and checked
// with Debian's mpg123, independent of the reader under test.
namespace testsupport {

// Offsets of the consecutive MPEG-1 Layer III frames of a file that holds
// nothing else (as lame writes it), from the first frame header on.
std::vector<std::size_t> mpeg1Layer3FrameStarts(std::string_view bytes);

// `size` pseudo-random bytes (the same for the same seed) holding frame
// syncs and, every few hundred bytes, a valid frame header of one MPEG
// format or another that no frame of the same format follows.
std::string randomBytesWithSyncs(std::size_t size, std::uint32_t seed);

// The file's 16-bit values (host order).
std::vector<std::int16_t> readSamples(const std::filesystem::path& path);
// Decodes with Debian's mpg123, gapless trimming off, to raw 16-bit samples
// at the file's own rate; empty when mpg123 fails.
std::optional<std::vector<std::int16_t>> mpg123Decode(const std::filesystem::path& mp3,
                                                      const std::filesystem::path& scratch);

} // namespace testsupport
