#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "audio/file_type.h"
#include "audio/sound_file.h"
#include "base/text_lookup.h"

// The inspector of FLAC, Ogg Vorbis, Opus and AIFF files: what a track of
// the CD layout takes from one.
namespace audio {

struct SoundFileInfo {
    std::string title;             // tag title (empty when the file has none)
    std::string artist;
    std::string album;
    std::uint32_t byteLength = 0;  // CD audio bytes, a multiple of 176,400
    std::uint64_t frames = 0;      // exact length in source frames
    bool stereo = false;
    std::uint32_t sampleRate = 0;  // the rate the decoder delivers
    int bitsPerSample = 0;         // 0 for Vorbis, Opus and other codecs
    FileType fileType = FileType::None;
    std::string formatDescription; // e.g. "FLAC 24 bit 96000Hz Stereo"
};

// On failure messageId is the message number and message its text with the
// path; on success messageId is 0 and info is filled.
struct SoundFileInspection {
    int messageId = 0;
    std::string message;
    SoundFileInfo info;
    bool ok() const { return messageId == 0; }
};

// Opens the file through libsndfile and takes its rate, channels, bit depth
// and exact frame count; the tags come through TagLib. The frame count is
// the one the file states (FLAC stream info, AIFF COMM chunk, the last Ogg
// granule: each matched the decoded count on every file measured); a file
// that states none (an Ogg stream cut short) is decoded once to count it.
// The byte length follows the whole-second rule of the other sources.
SoundFileInspection inspectSoundFile(const std::filesystem::path& path, const base::TextLookup& texts);

// The message for a file that did not open as a usable source, formatted
// with the path: 119 at add time or 104 at burn time for a file that cannot
// be opened, 3020 when libsndfile cannot read it, 125 for a format the
// layout does not take, 3000 with the channel count, 3023 with the rate.
struct SoundFileProblem {
    int id = 0;
    std::string text;
};
enum class ReportTime { AddTime, BurnTime };
SoundFileProblem soundFileProblem(const SoundFile& file, const std::filesystem::path& path,
                                  const base::TextLookup& texts, ReportTime when);

// "FLAC 24 bit 96000Hz Stereo", "Opus 48000Hz Mono", ...
std::string soundFormatDescription(const base::TextLookup& texts, const SoundFormat& format);

} // namespace audio
