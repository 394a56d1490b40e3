#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "base/text_lookup.h"
#include "vdrive/disc_layout.h"

// Reads a cue sheet for the drive to play back, as this drive and rippers
// write them: FILE entries of BINARY, MOTOROLA or decoded audio (WAVE,
// FLAC, AIFF: 16-bit 44,100 Hz stereo), one for the album or one per track;
// AUDIO tracks with INDEX 00/01 and further indexes, PREGAP/POSTGAP, FLAGS,
// CATALOG, ISRC, TITLE/PERFORMER/SONGWRITER, an optional CDTEXTFILE; UTF-8
// (with or without a byte-order mark) or Latin-1. The files are only
// measured here; the drive reads them as needed.
namespace vdrive {

struct ImageError {
    std::filesystem::path file;
    int line = 0;          // 0 when not tied to a line
    int messageId = 0;
    std::string argument;
};

struct ImageLoad {
    std::optional<DiscImage> image;
    std::optional<ImageError> error;
};

ImageLoad loadCueImage(const std::filesystem::path& cueFile);
std::string describeImageError(const ImageError& error, const base::TextLookup& texts);

} // namespace vdrive
