#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "audio/file_type.h"
#include "audio/mp3_stream_reader.h"
#include "base/text_lookup.h"

// The MP3 inspector: what a track of the CD layout takes from an MP3 file.
namespace audio {

struct Mp3Info {
    std::string title;              // ID3 title, else the file name without extension
    std::string artist;             // ID3 lead performer
    std::string album;              // ID3 album
    std::uint32_t byteLength = 0;   // CD audio bytes, a multiple of 176,400
    std::uint64_t audioBytes = 0;   // L: the decoded audio as 44,100 Hz stereo bytes
    // L rounded up to whole 2,352-byte frames (the property view's and the
    // player's exact length).
    std::uint64_t audioBytesInFrames = 0;
    bool lengthExact = true;
    bool stereo = false;            // false for single-channel streams
    std::uint32_t sampleRate = 0;   // of the stream
    FileType fileType = FileType::Mp3;
    std::string formatDescription;  // version, layer, bitrate, frames, rate, mode
    // What the description is made of.
    int version = 0;                // header field: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0;                  // header field: 1 Layer III, 2 Layer II, 3 Layer I
    int channelMode = 0;
    long frames = 0;
    int averageKbps = 0;
    bool vbr = false;
};

struct Mp3InfoOptions {
    long watchdog = Mp3StreamReader::kDefaultWatchdog; // "MP3DecoderWatchDog"
};

// On failure messageId is 104, 105 or 106 and message its text: 104 with the
// path; 105 and 106 followed by message 131 with the path. On success
// messageId is 0 and info is filled.
struct Mp3Inspection {
    int messageId = 0;
    std::string message;
    Mp3Info info;
    bool ok() const { return messageId == 0; }
};

// Walks every frame of the file (no decoding) to measure it.
Mp3Inspection GetMp3Info(const std::filesystem::path& path, const base::TextLookup& texts,
                         const Mp3InfoOptions& options = {});

// L = frames × samples per frame × 4 × (44,100.0 / rate) + 0.5, truncated.
std::uint64_t mp3AudioBytes(long frames, int samplesPerFrame, int sampleRate);
// (L div 176,400 + 1) × 176,400.
std::uint64_t wholeSecondsLength(std::uint64_t audioBytes);

// The description lines: "<version>\t<layer>\n", message 186 (VBR) or 187
// with the average bitrate and the frame count, message 188 with the rate and
// the mode text. At most 255 bytes.
std::string mp3FormatDescription(const base::TextLookup& texts, const Mp3Info& info);

} // namespace audio
