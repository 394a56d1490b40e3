#include "audio/flac_stream.h"

#include <FLAC/stream_decoder.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace audio {

class FlacDecoder {
public:
    FlacDecoder() : decoder(FLAC__stream_decoder_new()) {}
    ~FlacDecoder()
    {
        if (decoder)
            FLAC__stream_decoder_delete(decoder);
    }
    FlacDecoder(const FlacDecoder&) = delete;
    FlacDecoder& operator=(const FlacDecoder&) = delete;
    FLAC__StreamDecoder* const decoder;
};

struct FlacCallbacks {
    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], std::size_t* bytes,
                                              void* data)
    {
        auto& stream = *static_cast<FlacStream*>(data);
        for (;;) {
            const ssize_t n = ::read(stream.fd_, buffer, *bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *bytes = 0;
                return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
            }
            *bytes = static_cast<std::size_t>(n);
            return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        }
    }

    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* data)
    {
        auto& stream = *static_cast<FlacStream*>(data);
        // A frame whose format differs from the stream's is damage.
        if (static_cast<int>(frame->header.channels) != stream.info_.channels
            || static_cast<int>(frame->header.bits_per_sample) != stream.info_.bitsPerSample) {
            stream.failed_ = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        stream.keepFrame(frame->header.blocksize, buffer);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Seeking (a start position) moves the descriptor; libFLAC finds the
    // frame by bisection over the file's length.
    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        const int fd = static_cast<FlacStream*>(data)->fd_;
        return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? FLAC__STREAM_DECODER_SEEK_STATUS_ERROR
                                                                     : FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        const off_t at = ::lseek(static_cast<FlacStream*>(data)->fd_, 0, SEEK_CUR);
        if (at < 0)
            return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
        *offset = static_cast<FLAC__uint64>(at);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
    {
        struct stat st = {};
        if (::fstat(static_cast<FlacStream*>(data)->fd_, &st) != 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
        *length = static_cast<FLAC__uint64>(st.st_size);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof(const FLAC__StreamDecoder*, void* data)
    {
        const int fd = static_cast<FlacStream*>(data)->fd_;
        struct stat st = {};
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        return ::fstat(fd, &st) != 0 || at < 0 || at >= st.st_size;
    }

    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
    {
        auto& stream = *static_cast<FlacStream*>(data);
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        const auto& info = block->data.stream_info;
        stream.info_.sampleRate = info.sample_rate;
        stream.info_.channels = static_cast<int>(info.channels);
        stream.info_.bitsPerSample = static_cast<int>(info.bits_per_sample);
        stream.info_.totalFrames = info.total_samples;
        stream.infoSeen_ = true;
    }

    // A damaged metadata block (a comment, a picture) leaves the audio whole;
    // everything else is damage in the audio.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
    {
        if (status != FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA)
            static_cast<FlacStream*>(data)->failed_ = true;
    }
};

std::unique_ptr<FlacStream> FlacStream::open(int fd)
{
    std::unique_ptr<FlacStream> stream(new FlacStream(fd));
    stream->decoder_ = std::make_unique<FlacDecoder>();
    FLAC__StreamDecoder* decoder = stream->decoder_->decoder;
    if (!decoder)
        return nullptr;
    const auto status = FLAC__stream_decoder_init_stream(
        decoder, FlacCallbacks::read, FlacCallbacks::seek, FlacCallbacks::tell, FlacCallbacks::length,
        FlacCallbacks::eof, FlacCallbacks::write,
        FlacCallbacks::metadata, FlacCallbacks::error, stream.get());
    if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || !FLAC__stream_decoder_process_until_end_of_metadata(decoder) || !stream->infoSeen_
        || stream->failed_ || stream->info_.channels < 1)
        return nullptr;
    return stream;
}

FlacStream::FlacStream(int fd) : fd_(fd) {}

FlacStream::~FlacStream() = default;

void FlacStream::keepFrame(unsigned frames, const std::int32_t* const channels[])
{
    const auto count = static_cast<std::size_t>(info_.channels);
    pending_.resize(std::size_t{frames} * count);
    pendingAt_ = 0;
    const int bits = info_.bitsPerSample;
    if (bits <= 16) {
        const int shift = 16 - bits;
        for (std::size_t c = 0; c < count; ++c) {
            const std::int32_t* in = channels[c];
            for (unsigned i = 0; i < frames; ++i)
                pending_[i * count + c] = static_cast<std::int16_t>(in[i] * (1 << shift));
        }
        return;
    }
    // More than 16 bits: full scale at ±1.0, then the dither.
    if (!dither_) {
        failed_ = true;
        return;
    }
    scratch_.resize(pending_.size());
    const float scale = 1.0f / static_cast<float>(std::int64_t{1} << (bits - 1));
    for (std::size_t c = 0; c < count; ++c) {
        const std::int32_t* in = channels[c];
        for (unsigned i = 0; i < frames; ++i)
            scratch_[i * count + c] = static_cast<float>(in[i]) * scale;
    }
    dither_->reduce(scratch_, pending_);
}

std::optional<std::size_t> FlacStream::read(std::span<std::int16_t> out, TpdfDither* dither)
{
    dither_ = dither;
    const auto count = static_cast<std::size_t>(info_.channels);
    std::size_t filled = 0;
    while (filled + count <= out.size()) {
        if (failed_)
            return std::nullopt;
        if (pendingAt_ < pending_.size()) {
            const std::size_t n = std::min(pending_.size() - pendingAt_, (out.size() - filled) / count * count);
            std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), n,
                        out.begin() + static_cast<std::ptrdiff_t>(filled));
            pendingAt_ += n;
            filled += n;
            continue;
        }
        if (FLAC__stream_decoder_get_state(decoder_->decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
            break;
        if (!FLAC__stream_decoder_process_single(decoder_->decoder))
            failed_ = true;
    }
    if (failed_)
        return std::nullopt;
    return filled / count;
}

bool FlacStream::seek(std::uint64_t frame, TpdfDither* dither)
{
    if (failed_)
        return false;
    dither_ = dither;
    pending_.clear();
    pendingAt_ = 0;
    // libFLAC hands the frame holding the target to the write callback,
    // starting at the target sample.
    if (!FLAC__stream_decoder_seek_absolute(decoder_->decoder, frame) || failed_) {
        failed_ = true;
        return false;
    }
    return true;
}

} // namespace audio
