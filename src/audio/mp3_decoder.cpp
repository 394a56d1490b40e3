#include "audio/mp3_decoder.h"

#include <mpg123.h>

#include <mutex>

#include "audio/mp3_frame_header.h"

namespace audio {

struct Mp3Decoder::Handle {
    mpg123_handle* mh = nullptr;
    ~Handle()
    {
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    }
};

namespace {

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

Mp3Decoder::Mp3Decoder() = default;
Mp3Decoder::~Mp3Decoder() = default;

bool Mp3Decoder::Init(std::span<const std::uint8_t> header, int frameBytes, int reduction, int transform,
                      int convert, int frequencyLimit)
{
    handle_.reset();
    const auto h = parseMp3FrameHeader(header);
    if (!h || reduction != 0 || transform != 0 || convert != 0 || frequencyLimit <= 0)
        return false;
    initLibrary();
    auto handle = std::make_unique<Handle>();
    int err = MPG123_OK;
    handle->mh = mpg123_new(nullptr, &err);
    if (!handle->mh)
        return false;
    mpg123_handle* mh = handle->mh;
    // Whole frames are fed, so no read-ahead is needed; the reader has
    // already stepped over Xing/Info frames, and nothing is trimmed.
    const long flags = MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME | MPG123_SKIP_ID3V2
        | MPG123_FORCE_ENDIAN;
    if (mpg123_param(mh, MPG123_FLAGS, flags, 0) != MPG123_OK
        || mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0) != MPG123_OK)
        return false;
    if (mpg123_format_none(mh) != MPG123_OK
        || mpg123_format(mh, h->sampleRate, h->channels() == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16)
            != MPG123_OK)
        return false;
    if (mpg123_open_feed(mh) != MPG123_OK)
        return false;
    handle_ = std::move(handle);
    info_ = DecoderInfo{};
    info_.channels = h->channels();
    info_.sampleRate = h->sampleRate;
    info_.valuesPerFrame = h->samplesPerFrame() * h->channels();
    info_.bitsPerSample = 16;
    info_.frameBytes = frameBytes;
    info_.type = 4 - h->layer;
    return true;
}

DecoderInfo Mp3Decoder::Info() const
{
    return info_;
}

DecodeResult Mp3Decoder::Decode(std::span<const std::uint8_t> frame, std::span<std::int16_t> out)
{
    DecodeResult result;
    if (!handle_ || frame.empty())
        return result;
    mpg123_handle* mh = handle_->mh;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t capacity = out.size_bytes();
    std::size_t total = 0;
    std::size_t done = 0;
    int ret = mpg123_decode(mh, frame.data(), frame.size(), outBytes, capacity, &done);
    total += done;
    // A new format is announced before the first output; further output of
    // the same input is fetched without new input.
    while ((ret == MPG123_NEW_FORMAT || ret == MPG123_OK) && total < capacity) {
        done = 0;
        ret = mpg123_decode(mh, nullptr, 0, outBytes + total, capacity - total, &done);
        total += done;
        if (ret == MPG123_OK && done == 0)
            break;
    }
    result.consumed = static_cast<int>(frame.size());
    result.produced = static_cast<int>(total);
    return result;
}

} // namespace audio
