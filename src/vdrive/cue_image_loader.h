#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "base/text_lookup.h"
#include "vdrive/disc_layout.h"

// Reads a cue/bin image for the drive to play back: one BINARY file, AUDIO
// tracks, INDEX 00/01 (and further indexes), TITLE/PERFORMER, an optional
// CDTEXTFILE. Written by this drive or by other programs.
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
