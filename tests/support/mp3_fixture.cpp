#include "support/mp3_fixture.h"

#include "support/temp_dir.h"

namespace testsupport {

namespace {

std::string synchSafe(std::size_t value)
{
    std::string bytes(4, '\0');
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
    return std::string("ID3\x04\x00\x00", 6) + synchSafe(frames.size()) + frames;
}

std::string mp3FileBytes(const Mp3Spec& spec)
{
    std::string bytes = id3v24Tag(spec);
    const std::string frame = silentFrame();
    for (std::size_t i = 0; i < spec.frames; ++i)
        bytes += frame;
    if (spec.size)
        bytes.resize(*spec.size, '\0');
    return bytes;
}

void writeMp3File(const std::filesystem::path& path, const Mp3Spec& spec)
{
    writeFile(path, mp3FileBytes(spec));
}

} // namespace testsupport
