/*
 * Builds and inspects MP3 test data. mp3FileBytes joins the ID3v2.4 tag from id3v24Tag with copies
 * of one silent frame; the tag's text frames come from textFrame and its sizes from synchSafe.
 * writeMp3File stores the result. mpeg1Layer3FrameStarts walks frame headers by their computed
 * lengths. randomBytesWithSyncs makes noise full of false sync patterns, and mpg123Decode decodes
 * a file into raw samples that readSamples reads back.
 */
#include "support/mp3_fixture.h"

#include <array>

#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace testsupport {

namespace {

std::string synchSafe(std::size_t value)
{
    std::string bytes(4, '\0');
    // Seven bits per byte, most significant first, with the top bit clear: 300 gives 00 00 02 2C,
    // and any value from 2^28 up loses its high bits.
    for (int i = 3; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

std::string textFrame(const char* id, const std::string& text)
{
    if (text.empty())
        return {};
    const std::string body = '\x03' + text; // UTF-8
    // Frame header: the four-character id, the synchsafe size of the encoding byte plus the text,
    // then two zero flag bytes.
    return std::string(id) + synchSafe(body.size()) + std::string(2, '\0') + body;
}

std::string silentFrame()
{
    std::string frame(kMp3FrameBytes, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB'; // MPEG-1, Layer III, no CRC
    frame[2] = '\x90'; // 128 kbit/s, 44,100 Hz
    frame[3] = '\x40'; // joint stereo
    return frame;
}

} // namespace

std::string id3v24Tag(const Mp3Spec& spec)
{
    const std::string frames =
        textFrame("TIT2", spec.title) + textFrame("TPE1", spec.artist) + textFrame("TALB", spec.album);
    if (frames.empty())
        return {};
    // Ten-byte header: version 4 revision 0, no flags, then the synchsafe size of the frames,
    // which leaves out the header itself.
    return std::string("ID3\x04\x00\x00", 6) + synchSafe(frames.size()) + frames;
}

std::string mp3FileBytes(const Mp3Spec& spec)
{
    std::string bytes = id3v24Tag(spec);
    const std::string frame = silentFrame();
    for (std::size_t i = 0; i < spec.frames; ++i)
        bytes += frame;
    // Applied after the tag and frames, so it can cut into the tag or the last frame.
    if (spec.size)
        bytes.resize(*spec.size, '\0');
    return bytes;
}

void writeMp3File(const std::filesystem::path& path, const Mp3Spec& spec)
{
    writeFile(path, mp3FileBytes(spec));
}

std::vector<std::size_t> mpeg1Layer3FrameStarts(std::string_view bytes)
{
    static constexpr std::array<int, 15> kKbps = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 3> kRates = {44100, 48000, 32000};
    std::vector<std::size_t> starts;
    // Scanning starts at the first FF FB; later frames are found only by stepping by frame length.
    std::size_t at = bytes.find("\xFF\xFB");
    while (at != std::string_view::npos && at + 4 <= bytes.size()) {
        const auto b1 = static_cast<std::uint8_t>(bytes[at + 1]);
        const auto b2 = static_cast<std::uint8_t>(bytes[at + 2]);
        const int bitrate = b2 >> 4;
        const int rate = (b2 >> 2) & 3;
        // The second byte may be FA or FB, so the protection bit is ignored; a bitrate index of 0
        // or 15 or a rate index of 3 ends the walk.
        if (static_cast<std::uint8_t>(bytes[at]) != 0xFF || (b1 & 0xFE) != 0xFA || bitrate == 0 || bitrate == 15
            || rate == 3)
            break;
        starts.push_back(at);
        // Frame length is 144 × bitrate / rate plus the padding bit: 128 kbit/s at 44,100 Hz gives
        // 417 bytes unpadded and 418 padded. A frame that runs past the end still has its start
        // listed.
        at += static_cast<std::size_t>(144 * kKbps[static_cast<std::size_t>(bitrate)] * 1000
                                           / kRates[static_cast<std::size_t>(rate)]
                                       + ((b2 >> 1) & 1));
    }
    return starts;
}

std::string randomBytesWithSyncs(std::size_t size, std::uint32_t seed)
{
    // MPEG-1 Layer III 128 kbit/s, MPEG-2 Layer III 64 kbit/s at 22,050 Hz,
    // MPEG-1 Layer II 192 kbit/s, MPEG-2.5 Layer III 64 kbit/s at 8,000 Hz.
    static const std::array<std::string, 4> kHeaders = {std::string("\xFF\xFB\x90\x64", 4),
                                                        std::string("\xFF\xF3\x80\xC4", 4),
                                                        std::string("\xFF\xFD\xA0\x00", 4),
                                                        std::string("\xFF\xE3\x88\x44", 4)};
    std::string out(size, '\0');
    std::uint32_t state = seed;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        // Top byte of a linear congruential state, so the same seed gives the same sequence.
        const std::uint8_t byte = static_cast<std::uint8_t>(state >> 24);
        c = static_cast<char>(byte % 7 == 0 ? 0xFF : byte); // syncs more often than chance
    }
    // Headers go at 100, 713, 1326 and then every 613 bytes, cycling through the four, for as long
    // as they fit.
    for (std::size_t at = 100, i = 0; at + 4 <= size; at += 613, ++i)
        out.replace(at, 4, kHeaders[i % kHeaders.size()]);
    return out;
}

std::optional<std::vector<std::int16_t>> mpg123Decode(const std::filesystem::path& mp3,
                                                      const std::filesystem::path& scratch)
{
    // Named after the input's stem inside scratch, so two inputs with the same stem overwrite each
    // other's output.
    const auto raw = scratch / (mp3.stem().string() + ".mpg123.raw");
    // -e s16 asks for signed 16-bit output and -s sends it to stdout, which is redirected into the
    // raw file.
    if (!run("mpg123 -q --no-gapless -e s16 -s " + shellQuoted(mp3) + " > " + shellQuoted(raw) + " 2>/dev/null"))
        return std::nullopt;
    return readSamples(raw);
}

} // namespace testsupport
