#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The 4-byte MPEG audio frame header (ISO/IEC 11172-3 2.4.2.3, 13818-3).
namespace audio {

// Version field values.
inline constexpr int kMpegVersion25 = 0;
inline constexpr int kMpegVersionReserved = 1;
inline constexpr int kMpegVersion2 = 2;
inline constexpr int kMpegVersion1 = 3;
// Layer field values.
inline constexpr int kLayerReserved = 0;
inline constexpr int kLayer3 = 1;
inline constexpr int kLayer2 = 2;
inline constexpr int kLayer1 = 3;
// Channel modes.
inline constexpr int kModeStereo = 0;
inline constexpr int kModeJointStereo = 1;
inline constexpr int kModeDualChannel = 2;
inline constexpr int kModeSingleChannel = 3;

inline constexpr std::size_t kMp3HeaderBytes = 4;

struct Mp3FrameHeader {
    int version = 0;         // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0;           // 1 Layer III, 2 Layer II, 3 Layer I
    int bitrateIndex = 0;
    int sampleRateIndex = 0;
    int padding = 0;
    int channelMode = 0;
    int bitrate = 0;         // bits per second
    int sampleRate = 0;      // Hz
    int frameLength = 0;     // bytes, header included

    int channels() const { return channelMode == kModeSingleChannel ? 1 : 2; }
    // Samples per channel in one frame: 384 for Layer I, 1,152 for Layer II
    // and for MPEG-1 Layer III, 576 for MPEG-2/2.5 Layer III.
    int samplesPerFrame() const;
};

// True when the two bytes start a frame: 0xFF, then a byte whose high nibble
// is 0xF (MPEG-1, MPEG-2) or 0xE (MPEG-2.5).
inline bool isMp3Sync(std::uint8_t first, std::uint8_t second)
{
    return first == 0xFF && (second & 0xE0) == 0xE0;
}

// True when b may follow a in one stream: a decoder keeps the version, the
// layer and the sample rate of a stream's first frame.
inline bool sameStreamFormat(const Mp3FrameHeader& a, const Mp3FrameHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// Parses a header from the first four bytes. Empty when they are not a
// valid header: no sync, a reserved version, layer, bitrate or sample-rate
// index, or the free format (bitrate index 0), whose frame length the header
// does not give.
std::optional<Mp3FrameHeader> parseMp3FrameHeader(std::span<const std::uint8_t> bytes);

// True when the frame is a Layer III frame whose side information is
// followed by a "Xing" (variable bitrate) or "Info" (constant bitrate) tag:
// a header frame without audio. frame holds the bytes from the header on.
bool isXingFrame(const Mp3FrameHeader& header, std::span<const std::uint8_t> frame);

// Where the Xing tag starts in a frame of this header.
std::size_t xingTagOffset(const Mp3FrameHeader& header);

} // namespace audio
