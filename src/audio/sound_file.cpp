#include "audio/sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace audio {

namespace {

// WAVE files are taken when they hold PCM or floating point; compressed
// codecs (ADPCM, GSM, MP3, ...) are not.
bool pcmOrFloat(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

FileType typeOf(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
        return pcmOrFloat(format) ? FileType::Wave : FileType::None;
    case SF_FORMAT_FLAC:
        return FileType::Flac;
    case SF_FORMAT_AIFF:
        return FileType::Aiff;
    case SF_FORMAT_OGG:
        switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_VORBIS:
            return FileType::OggVorbis;
        case SF_FORMAT_OPUS:
            return FileType::Opus;
        default:
            return FileType::None;
        }
    default:
        return FileType::None;
    }
}

int bitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0;
    }
}

bool decodesBeyond16Bits(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
        return true;
    default:
        return false;
    }
}

// libsndfile's frame count, when the file states one: an Ogg stream whose
// end it cannot find reports the largest count, a FLAC stream written
// without its length reports 0.
std::optional<std::uint64_t> statedFrames(sf_count_t frames)
{
    if (frames <= 0 || frames == std::numeric_limits<sf_count_t>::max())
        return std::nullopt;
    return static_cast<std::uint64_t>(frames);
}

} // namespace

SoundFile::SoundFile(const std::filesystem::path& path)
{
    status_ = open(path);
    if (status_ == Status::Ok && format_.dithered)
        dither_.emplace(TpdfDither::seedFor(path.native(), format_.statedFrames.value_or(0)));
}

SoundFile::~SoundFile()
{
    flac_.reset();
    if (file_)
        sf_close(file_);
    if (fd_ >= 0)
        ::close(fd_);
}

SoundFile::Status SoundFile::open(const std::filesystem::path& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st = {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return Status::CannotOpen;
    SF_INFO info = {};
    // The descriptor stays ours: libsndfile does not close it.
    file_ = sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
    if (!file_)
        return Status::Unreadable;
    format_.type = typeOf(info.format);
    format_.channels = info.channels;
    format_.sampleRate = info.samplerate > 0 ? static_cast<std::uint32_t>(info.samplerate) : 0;
    format_.bitsPerSample = bitsOf(info.format);
    format_.dithered = decodesBeyond16Bits(info.format);
    format_.floatingPoint = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT
        || (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
    format_.statedFrames = statedFrames(info.frames);
    if (format_.type == FileType::None)
        return Status::Unsupported;
    if (format_.type == FileType::Flac && openFlac() != Status::Ok)
        return Status::Unreadable;
    if (format_.channels < 1)
        return Status::Unreadable;
    if (format_.channels > 2)
        return Status::TooManyChannels;
    if (format_.sampleRate < kMinSoundFileRate || format_.sampleRate > kMaxSoundFileRate)
        return Status::RateOutOfRange;
    return Status::Ok;
}

// Hands the stream to libFLAC from its start, with the format its STREAMINFO states.
SoundFile::Status SoundFile::openFlac()
{
    sf_close(file_);
    file_ = nullptr;
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        return Status::Unreadable;
    flac_ = FlacStream::open(fd_);
    if (!flac_)
        return Status::Unreadable;
    const FlacStreamInfo& info = flac_->info();
    format_.sampleRate = info.sampleRate;
    format_.channels = info.channels;
    format_.bitsPerSample = info.bitsPerSample;
    format_.dithered = info.bitsPerSample > 16;
    format_.statedFrames = info.totalFrames == 0 ? std::nullopt : std::optional<std::uint64_t>(info.totalFrames);
    return Status::Ok;
}

std::optional<std::size_t> SoundFile::readFrames(std::span<std::int16_t> out, std::size_t frames)
{
    if (flac_)
        return flac_->read(out.first(frames * static_cast<std::size_t>(format_.channels)),
                           dither_ ? &*dither_ : nullptr);
    const auto want = static_cast<sf_count_t>(frames);
    sf_count_t got = 0;
    if (dither_) {
        const std::size_t values = frames * static_cast<std::size_t>(format_.channels);
        if (scratch_.size() < values)
            scratch_.resize(values);
        got = sf_readf_float(file_, scratch_.data(), want);
        if (got > 0) {
            const std::size_t n = static_cast<std::size_t>(got) * static_cast<std::size_t>(format_.channels);
            dither_->reduce(std::span<const float>(scratch_).first(n), out.first(n));
        }
    } else {
        got = sf_readf_short(file_, out.data(), want);
    }
    // libsndfile reports a decoder error (a FLAC frame that lost sync, say)
    // only on the read that met it.
    if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR)
        return std::nullopt;
    return static_cast<std::size_t>(got);
}

std::optional<std::size_t> SoundFile::read(std::span<std::int16_t> out)
{
    if (!ok() || failed_)
        return std::nullopt;
    const std::size_t frames = out.size() / static_cast<std::size_t>(format_.channels);
    const std::optional<std::size_t> got = frames == 0 ? std::optional<std::size_t>(0) : readFrames(out, frames);
    if (got)
        framesRead_ += *got;
    // The stream must end exactly where the file says it does: fewer frames
    // are a damaged stream (libsndfile skips a broken Ogg page without an
    // error), more would be cut from the track.
    const bool ended = got && *got == 0 && frames > 0;
    const bool wrongLength = format_.statedFrames
        && (framesRead_ > *format_.statedFrames || (ended && framesRead_ != *format_.statedFrames));
    if (!got || wrongLength) {
        failed_ = true;
        return std::nullopt;
    }
    return got;
}

bool SoundFile::seek(std::uint64_t frame)
{
    if (!ok() || failed_)
        return false;
    const bool beyond = format_.statedFrames && frame > *format_.statedFrames;
    const bool moved = !beyond
        && (flac_ ? flac_->seek(frame, dither_ ? &*dither_ : nullptr)
                  : sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) == static_cast<sf_count_t>(frame));
    if (!moved) {
        failed_ = true;
        return false;
    }
    framesRead_ = frame;
    return true;
}

std::optional<std::uint64_t> SoundFile::countFrames()
{
    std::vector<std::int16_t> buffer(8192 * static_cast<std::size_t>(format_.channels > 0 ? format_.channels : 1));
    for (;;) {
        const std::optional<std::size_t> got = read(buffer);
        if (!got)
            return std::nullopt;
        if (*got == 0)
            return framesRead_;
    }
}

} // namespace audio
