/*
 * Builds byte-exact MPEG audio test data and carries out the collecting sink's bookkeeping.
 * frameHeader packs a FrameSpec into four header bytes. silentFrame pads those bytes with zeros to
 * the length that frameLength computes, and xingFrame writes a tag into that silent frame. repeat,
 * garbage and id3v2Tag make the bytes around frames for streams with junk or leading tags.
 * CollectingSink keeps the appended blocks, answers hasRoom against an optional capacity, and can
 * set its stop event after a chosen number of "full" answers.
 */
#include "audio_test_support.h"

#include <cstdlib>

#include "support/temp_dir.h"

namespace audiotest {

std::string frameHeader(const FrameSpec& s)
{
    std::string h(4, '\0');
    h[0] = static_cast<char>(0xFF);
    // Version 0 leaves the last sync bit clear; other versions set it, e.g. the default spec
    // (version 3, layer 1) gives 0xF0 | 0x08 | 0x02 | 0x01 = 0xFB.
    const int syncLow = s.version == 0 ? 0xE0 : 0xE0 | 0x10;
    h[1] = static_cast<char>(syncLow | (s.version & 1) << 3 | s.layer << 1 | 1); // no CRC
    // Bitrate index in the high nibble, rate index in bits 3-2, padding in bit 1; the defaults
    // give 0x90.
    h[2] = static_cast<char>(s.bitrateIndex << 4 | s.rateIndex << 2 | s.padding << 1);
    h[3] = static_cast<char>(s.mode << 6);
    return h;
}

namespace {
// Uses the Layer III bitrate tables for every spec; the default 128 kbit/s at 44,100 Hz gives 144
// * 128 * 1000 / 44100 = 417 bytes (integer division), plus 1 with padding.
int frameLength(const FrameSpec& s)
{
    static const int mpeg1L3[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2L3[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates1[] = {44100, 48000, 32000};
    const bool v1 = s.version == 3;
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rate; rateIndex must be 0 to 2, e.g. version
    // 2, index 0 gives 22,050 Hz and, at 64 kbit/s, a 208-byte frame.
    const int rate = rates1[s.rateIndex] / (v1 ? 1 : s.version == 2 ? 2 : 4);
    const int kbps = v1 ? mpeg1L3[s.bitrateIndex] : mpeg2L3[s.bitrateIndex];
    return (v1 ? 144 : 72) * kbps * 1000 / rate + s.padding;
}
} // namespace

std::string silentFrame(const FrameSpec& spec)
{
    std::string f = frameHeader(spec);
    f.resize(static_cast<std::size_t>(frameLength(spec)), '\0');
    return f;
}

std::string xingFrame(const FrameSpec& spec, const char* tag)
{
    std::string f = silentFrame(spec);
    const bool v1 = spec.version == 3;
    const bool mono = spec.mode == 3;
    // The offset is the 4 header bytes plus the side information, which is longer for MPEG-1 and
    // for stereo.
    const std::size_t at = v1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    // With a four-character tag the frame keeps its length; only the bytes at the offset change.
    f.replace(at, 4, tag);
    return f;
}

std::string repeat(const std::string& s, int times)
{
    std::string out;
    // The final length is reserved up front, so appending never reallocates.
    out.reserve(s.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

std::string garbage(std::size_t size)
{
    std::string g(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        g[i] = "\xFF\xFF\xFF\xF0GARBAGE"[i % 11];
    return g;
}

std::string id3v2Tag(std::size_t size, const std::string& title)
{
    std::string frame = "TIT2";
    const std::string body = std::string(1, '\3') + title; // UTF-8
    const std::size_t b = body.size();
    // The frame size is a plain big-endian 32-bit count of the body, unlike the tag size below.
    frame += std::string{static_cast<char>(b >> 24), static_cast<char>(b >> 16), static_cast<char>(b >> 8),
                         static_cast<char>(b)};
    frame += std::string(2, '\0');
    frame += body;
    std::string content = frame;
    // Bytes that look like frame syncs, where the tag's padding would be.
    while (content.size() + 10 < size)
        content += std::string("\xFF\xFB\x90\x64", 4);
    const std::size_t n = content.size();
    std::string tag = "ID3";
    // Major version 3, revision 0, no flags.
    tag += std::string{3, 0, 0};
    // The tag size excludes the 10-byte header and is split into four 7-bit groups, e.g. n = 200
    // gives 0, 0, 1, 72.
    tag += static_cast<char>(n >> 21 & 0x7F);
    tag += static_cast<char>(n >> 14 & 0x7F);
    tag += static_cast<char>(n >> 7 & 0x7F);
    tag += static_cast<char>(n & 0x7F);
    return tag + content;
}

bool CollectingSink::hasRoom()
{
    // Every call is counted, including the ones that report room.
    ++roomChecks;
    if (!capacity || blocks.size() < *capacity)
        return true;
    // The stop event fires only on the exact matching answer and stays unset when no limit is
    // given; e.g. capacity 2 with a limit of 3 sets it on the third call made while 2 blocks are
    // held.
    if (++fullAnswers == stopAfterFullAnswers)
        stop.set();
    return false;
}

std::vector<std::int16_t> CollectingSink::samples() const
{
    std::vector<std::int16_t> out;
    for (const auto& b : blocks)
        out.insert(out.end(), b->samples.begin(), b->samples.begin() + b->payloadLength / 2);
    return out;
}

int CollectingSink::count(audio::BlockKind kind) const
{
    int n = 0;
    for (const auto& b : blocks)
        n += b->kind == kind;
    return n;
}

} // namespace audiotest
