#include "audio/mp3_decode_stream.h"

#include "audio/audio_messages.h"
#include "audio/mp3_tags.h"

namespace audio {

Mp3DecodeStream::Status Mp3DecodeStream::open(const std::filesystem::path& path, long watchdog)
{
    watchdog_ = watchdog;
    const Mp3Tags tags = readMp3Tags(path);
    switch (reader_.open(path, tags.id3v2Size)) {
    case Mp3StreamReader::OpenStatus::CannotOpen:
        return Status::CannotOpen;
    case Mp3StreamReader::OpenStatus::NoMemory:
        return Status::NoMemory;
    case Mp3StreamReader::OpenStatus::Ok:
        break;
    }
    const auto first = reader_.nextFrame(watchdog_);
    if (first.status != Mp3StreamReader::FrameStatus::Frame)
        return Status::ReadError;
    if (!decoder_.Init(reader_.data().first(kMp3HeaderBytes), first.header.frameLength, 0, 0, 0, kFrequencyLimit))
        return Status::DecoderInit;
    info_ = decoder_.Info();
    return Status::Ok;
}

Mp3DecodeStream::Step Mp3DecodeStream::decodeNext(std::vector<std::int16_t>& pcm)
{
    const auto next = reader_.nextFrame(watchdog_);
    switch (next.status) {
    case Mp3StreamReader::FrameStatus::Frame:
        break;
    case Mp3StreamReader::FrameStatus::EndOfStream:
        return end();
    case Mp3StreamReader::FrameStatus::WatchdogExpired:
    case Mp3StreamReader::FrameStatus::ReadError:
        return Step::ReadError;
    }
    const std::size_t filled = pcm.size();
    pcm.resize(filled + Mp3Decoder::kMaxFrameValues);
    const auto frame = reader_.data().first(static_cast<std::size_t>(next.header.frameLength));
    const DecodeResult r = decoder_.Decode(frame, std::span<std::int16_t>(pcm).subspan(filled));
    pcm.resize(filled + static_cast<std::size_t>(r.produced) / 2);
    decodedAudio_ = decodedAudio_ || r.produced > 0;
    if (r.consumed <= 0)
        return end();
    reader_.advance(static_cast<std::size_t>(r.consumed));
    return Step::Decoded;
}

Mp3DecodeStream::Step Mp3DecodeStream::skipToSample(std::uint64_t sample)
{
    std::uint64_t skipped = 0;
    for (;;) {
        const auto next = reader_.nextFrame(watchdog_);
        switch (next.status) {
        case Mp3StreamReader::FrameStatus::Frame:
            break;
        case Mp3StreamReader::FrameStatus::EndOfStream:
            return Step::End;
        case Mp3StreamReader::FrameStatus::WatchdogExpired:
        case Mp3StreamReader::FrameStatus::ReadError:
            return Step::ReadError;
        }
        const auto samples = static_cast<std::uint64_t>(next.header.samplesPerFrame());
        if (skipped + samples > sample)
            return Step::Decoded;
        reader_.advance(static_cast<std::size_t>(next.header.frameLength));
        skipped += samples;
    }
}

int messageFor(Mp3DecodeStream::Status status)
{
    switch (status) {
    case Mp3DecodeStream::Status::Ok:
        return 0;
    case Mp3DecodeStream::Status::CannotOpen:
        return kTextCantOpenFile;
    case Mp3DecodeStream::Status::NoMemory:
        return kTextCantAllocMemory;
    case Mp3DecodeStream::Status::ReadError:
        return kTextDecodeReadError;
    case Mp3DecodeStream::Status::DecoderInit:
        return kTextDecoderInitError;
    }
    return kTextDecodeReadError;
}

std::string mp3FailureText(const base::TextLookup& texts, int id, const std::filesystem::path& path)
{
    if (id == kTextCantOpenFile)
        return texts.format(id, path.c_str());
    return texts.text(id) + texts.format(kTextFileSuffix, path.c_str());
}

} // namespace audio
