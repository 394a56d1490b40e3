#include "audio/mp3_frame_header.h"

#include <array>

namespace audio {

namespace {

// kbit/s by [table][bitrate index]; index 0 (free format) and 15 are invalid.
constexpr std::array<std::array<int, 16>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}, // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},    // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},     // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},    // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},         // MPEG-2/2.5 Layers II, III
}};

constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

int bitrateTable(int version, int layer)
{
    if (version == kMpegVersion1)
        return layer == kLayer1 ? 0 : layer == kLayer2 ? 1 : 2;
    return layer == kLayer1 ? 3 : 4;
}

int sampleRate(int version, int index)
{
    const int base = kMpeg1Rates[static_cast<std::size_t>(index)];
    switch (version) {
    case kMpegVersion1:
        return base;
    case kMpegVersion2:
        return base / 2;
    default:
        return base / 4;
    }
}

int frameLength(const Mp3FrameHeader& h)
{
    if (h.layer == kLayer1)
        return (12 * h.bitrate / h.sampleRate + h.padding) * 4;
    const bool lowRateLayer3 = h.layer == kLayer3 && h.version != kMpegVersion1;
    return (lowRateLayer3 ? 72 : 144) * h.bitrate / h.sampleRate + h.padding;
}

} // namespace

int Mp3FrameHeader::samplesPerFrame() const
{
    if (layer == kLayer1)
        return 384;
    if (layer == kLayer3 && version != kMpegVersion1)
        return 576;
    return 1152;
}

std::optional<Mp3FrameHeader> parseMp3FrameHeader(std::span<const std::uint8_t> b)
{
    if (b.size() < kMp3HeaderBytes || !isMp3Sync(b[0], b[1]))
        return std::nullopt;
    Mp3FrameHeader h;
    h.version = (b[1] >> 3) & 3;
    h.layer = (b[1] >> 1) & 3;
    h.bitrateIndex = b[2] >> 4;
    h.sampleRateIndex = (b[2] >> 2) & 3;
    h.padding = (b[2] >> 1) & 1;
    h.channelMode = b[3] >> 6;
    // MPEG-2.5 has a zero in bit 4 of byte 1, so its sync nibble is 0xE.
    if ((b[1] & 0x10) == 0 && h.version != kMpegVersion25)
        return std::nullopt;
    if (h.version == kMpegVersionReserved || h.layer == kLayerReserved || h.sampleRateIndex == 3)
        return std::nullopt;
    const int kbps = kBitrates[static_cast<std::size_t>(bitrateTable(h.version, h.layer))]
                              [static_cast<std::size_t>(h.bitrateIndex)];
    if (kbps == 0)
        return std::nullopt;
    h.bitrate = kbps * 1000;
    h.sampleRate = sampleRate(h.version, h.sampleRateIndex);
    h.frameLength = frameLength(h);
    return h;
}

std::size_t xingTagOffset(const Mp3FrameHeader& h)
{
    const bool mono = h.channelMode == kModeSingleChannel;
    if (h.version == kMpegVersion1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

bool isXingFrame(const Mp3FrameHeader& h, std::span<const std::uint8_t> frame)
{
    if (h.layer != kLayer3)
        return false;
    const std::size_t at = xingTagOffset(h);
    if (frame.size() < at + 4)
        return false;
    auto is = [&](const char* id) {
        for (std::size_t i = 0; i < 4; ++i)
            if (frame[at + i] != static_cast<std::uint8_t>(id[i]))
                return false;
        return true;
    };
    return is("Xing") || is("Info");
}

} // namespace audio
