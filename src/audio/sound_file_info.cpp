/*
 * Works out what a CD track takes from a FLAC, Ogg, Opus, AIFF or decoded WAVE file.
 * inspectSoundFile opens the file and turns a failed open into a message through soundFileProblem.
 * It then finds the frame count, from the file's stated count or else by decoding once, and turns
 * it into a whole-second CD byte length with cdByteLength. Last it reads the tags and builds a
 * format description. soundFileProblem is also called at burn time with ReportTime::BurnTime,
 * which picks the plain open-failure text instead of the add-time one.
 */
#include "audio/sound_file_info.h"

#include <limits>

#include "audio/audio_messages.h"
#include "audio/sound_file_tags.h"
#include "audio/wave_file.h"

namespace audio {

SoundFileProblem soundFileProblem(const SoundFile& file, const std::filesystem::path& path,
                                  const base::TextLookup& texts, ReportTime when)
{
    // The native C string stays valid as long as path does, which covers every formatting call in
    // this function.
    const char* name = path.c_str();
    switch (file.status()) {
    case SoundFile::Status::Ok:
        return {};
    case SoundFile::Status::CannotOpen: {
        // Only the open failure depends on when it is reported; both variants are formatted with
        // just the path.
        const int id = when == ReportTime::AddTime ? kTextCantOpenFileLine : kTextCantOpenFile;
        return {id, texts.format(id, name)};
    }
    // Unreadable leaves the switch and gets the generic unreadable-file message below, as does any
    // status value the switch does not name.
    case SoundFile::Status::Unreadable:
        break;
    case SoundFile::Status::Unsupported:
        return {kTextUnsupportedFormat, texts.format(kTextUnsupportedFormat, name)};
    case SoundFile::Status::TooManyChannels:
        return {kTextWaveTooManyChannels, texts.format(kTextWaveTooManyChannels, name, file.format().channels)};
    case SoundFile::Status::RateOutOfRange:
        return {kTextSoundFileRate,
                texts.format(kTextSoundFileRate, name, static_cast<int>(file.format().sampleRate))};
    }
    return {kTextSoundFileUnreadable, texts.format(kTextSoundFileUnreadable, name)};
}

std::string soundFormatDescription(const base::TextLookup& texts, const SoundFormat& format)
{
    // Any channel count other than 2 is described as mono.
    const std::string channels = texts.text(format.channels == 2 ? kTextStereo : kTextMono);
    const int rate = static_cast<int>(format.sampleRate);
    const int bits = format.bitsPerSample;
    switch (format.type) {
    case FileType::Flac:
        return texts.format(kTextFlacFormat, bits, rate, channels.c_str());
    case FileType::OggVorbis:
        return texts.format(kTextVorbisFormat, rate, channels.c_str());
    case FileType::Opus:
        return texts.format(kTextOpusFormat, rate, channels.c_str());
    case FileType::Aiff:
        // A bit depth of 0 selects the codec form of the AIFF text, which shows no depth.
        return bits != 0 ? texts.format(kTextAiffFormat, bits, rate, channels.c_str())
                         : texts.format(kTextAiffCodecFormat, rate, channels.c_str());
    case FileType::Wave:
        return texts.format(format.floatingPoint ? kTextWaveFloatFormat : kTextWavePcmFormat, bits, rate,
                            channels.c_str());
    // Any other type, FileType::None included, gets an empty description.
    default:
        return {};
    }
}

SoundFileInspection inspectSoundFile(const std::filesystem::path& path, const base::TextLookup& texts)
{
    SoundFileInspection result;
    SoundFile file(path);
    // fail fills only the message fields and returns a copy of result, so info keeps its default
    // values on every failure.
    const auto fail = [&](int id, std::string text) {
        result.messageId = id;
        result.message = std::move(text);
        return result;
    };
    if (!file.ok()) {
        SoundFileProblem problem = soundFileProblem(file, path, texts, ReportTime::AddTime);
        return fail(problem.id, std::move(problem.text));
    }
    const SoundFormat& format = file.format();
    // The stated count is used when present; decoding the whole file to count frames happens only
    // when it is missing.
    std::optional<std::uint64_t> frames = format.statedFrames;
    if (!frames)
        frames = file.countFrames();
    if (!frames)
        return fail(kTextSoundFileDecodeError, texts.format(kTextSoundFileDecodeError, path.c_str()));
    // The frames as 16-bit stereo bytes (stated counts have at most 36
    // bits), then the rule of the WAVE inspector.
    const std::uint64_t length = cdByteLength(*frames * 4, true, format.sampleRate);
    // byteLength is a 32-bit field, so a longer track is refused here rather than truncated.
    if (length > std::numeric_limits<std::uint32_t>::max())
        return fail(kTextSoundFileTooLong, texts.format(kTextSoundFileTooLong, path.c_str()));

    SoundFileInfo& info = result.info;
    // Tags are chosen by the type libsndfile detected, not by the file's extension.
    SoundFileTags tags = readSoundFileTags(path, format.type);
    info.title = std::move(tags.title);
    info.artist = std::move(tags.artist);
    info.album = std::move(tags.album);
    info.byteLength = static_cast<std::uint32_t>(length);
    info.frames = *frames;
    info.stereo = format.channels == 2;
    info.sampleRate = format.sampleRate;
    info.bitsPerSample = format.bitsPerSample;
    info.fileType = format.type;
    info.formatDescription = soundFormatDescription(texts, format);
    return result;
}

} // namespace audio
