#include "audio/mp3_info.h"

#include <cmath>

#include "audio/audio_messages.h"
#include "audio/mp3_decode_stream.h"
#include "audio/mp3_tags.h"
#include "audio/pcm_block.h"
#include "audio/wave_file.h"
#include "base/text_util.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

constexpr std::size_t kMaxDescriptionBytes = 255;

int versionText(int version)
{
    switch (version) {
    case kMpegVersion1:
        return kTextVersion1;
    case kMpegVersion2:
        return kTextVersion2;
    case kMpegVersion25:
        return kTextVersion25;
    default:
        return kTextReserved;
    }
}

int layerText(int layer)
{
    switch (layer) {
    case kLayer1:
        return kTextLayer1;
    case kLayer2:
        return kTextLayer2;
    case kLayer3:
        return kTextLayer3;
    default:
        return kTextReserved;
    }
}

int modeText(int mode)
{
    switch (mode) {
    case kModeStereo:
        return kTextModeStereo;
    case kModeJointStereo:
        return kTextModeJointStereo;
    case kModeDualChannel:
        return kTextModeDualChannel;
    default:
        return kTextModeSingleChannel;
    }
}

Mp3Inspection failure(const base::TextLookup& texts, int id, const std::filesystem::path& path)
{
    Mp3Inspection r;
    r.messageId = id;
    r.message = mp3FailureText(texts, id, path);
    return r;
}

} // namespace

std::uint64_t mp3AudioBytes(long frames, int samplesPerFrame, int sampleRate)
{
    const double bytes = static_cast<double>(frames) * samplesPerFrame * 4 * (44100.0 / sampleRate) + 0.5;
    return static_cast<std::uint64_t>(std::trunc(bytes));
}

std::uint64_t wholeSecondsLength(std::uint64_t audioBytes)
{
    return (audioBytes / kPcmBlockBytes + 1) * kPcmBlockBytes;
}

std::string mp3FormatDescription(const base::TextLookup& texts, const Mp3Info& info)
{
    std::string text = texts.text(versionText(info.version)) + "\t" + texts.text(layerText(info.layer)) + "\n";
    text += texts.format(info.vbr ? kTextMp3VbrLine : kTextMp3CbrLine, info.averageKbps, static_cast<int>(info.frames));
    text += texts.format(kTextMp3RateLine, static_cast<int>(info.sampleRate), texts.text(modeText(info.channelMode)).c_str());
    return base::cutUtf8(text, kMaxDescriptionBytes);
}

Mp3Inspection GetMp3Info(const std::filesystem::path& path, const base::TextLookup& texts,
                         const Mp3InfoOptions& options)
{
    const Mp3Tags tags = readMp3Tags(path);
    Mp3StreamReader reader;
    switch (reader.open(path, tags.id3v2Size)) {
    case Mp3StreamReader::OpenStatus::CannotOpen:
        return failure(texts, kTextCantOpenFile, path);
    case Mp3StreamReader::OpenStatus::NoMemory:
        return failure(texts, kTextCantAllocMemory, path);
    case Mp3StreamReader::OpenStatus::Ok:
        break;
    }
    auto next = reader.nextFrame(options.watchdog);
    if (next.status != Mp3StreamReader::FrameStatus::Frame)
        return failure(texts, kTextDecodeReadError, path);

    Mp3Inspection result;
    Mp3Info& info = result.info;
    const Mp3FrameHeader first = next.header;
    info.version = first.version;
    info.layer = first.layer;
    info.channelMode = first.channelMode;
    info.sampleRate = static_cast<std::uint32_t>(first.sampleRate);
    info.stereo = first.channels() == 2;

    long kbpsSum = 0;
    int previousBitrate = first.bitrate;
    while (next.status == Mp3StreamReader::FrameStatus::Frame) {
        ++info.frames;
        kbpsSum += next.header.bitrate / 1000;
        if (next.header.bitrate != previousBitrate)
            info.vbr = true;
        previousBitrate = next.header.bitrate;
        reader.advance(static_cast<std::size_t>(next.header.frameLength));
        next = reader.nextFrame(options.watchdog);
    }
    if (next.status != Mp3StreamReader::FrameStatus::EndOfStream)
        return failure(texts, kTextDecodeReadError, path);

    info.averageKbps = static_cast<int>(kbpsSum / std::max(info.frames, 1L));
    info.audioBytes = mp3AudioBytes(info.frames, first.samplesPerFrame(), first.sampleRate);
    info.audioBytesInFrames = (info.audioBytes + disc::kFrameBytes - 1) / disc::kFrameBytes * disc::kFrameBytes;
    const std::uint64_t length = wholeSecondsLength(info.audioBytes);
    info.byteLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFFFFFFu / kPcmBlockBytes * kPcmBlockBytes));
    info.lengthExact = true;
    info.formatDescription = mp3FormatDescription(texts, info);
    info.title = tags.title.empty() ? titleFromPath(path.string()) : tags.title;
    info.artist = tags.artist;
    info.album = tags.album;
    return result;
}

} // namespace audio
