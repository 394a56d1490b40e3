#pragma once
#include <cstdint>
#include <memory>
#include <span>

// The MPEG audio decoder (MPEG-1, 2 and 2.5, Layers I, II and III), fed one
// whole frame at a time. Implemented with libmpg123; the output is 16-bit
// signed PCM in host order at the stream's own rate and channel count.
namespace audio {

// What Info returns, fields in the decoder's record order.
struct DecoderInfo {
    std::int32_t channels = 0;       // of the output
    std::int32_t valuesPerFrame = 0; // output values per frame (samples × channels)
    std::int32_t sampleRate = 0;     // of the output
    std::int32_t bitsPerSample = 16;
    std::int32_t frameBytes = 0;     // of the frame given to Init
    std::int32_t type = 0;           // MPEG layer, 1 … 3
};

struct DecodeResult {
    int consumed = 0; // bytes of input taken
    int produced = 0; // bytes of PCM written
};

class Mp3Decoder {
public:
    // Output values one frame yields at most (1,152 samples × 2 channels).
    static constexpr std::size_t kMaxFrameValues = 1152 * 2;

    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Prepares decoding of the stream whose first frame has this header.
    // Every caller asks for the stream as coded: reduction 0 (full rate),
    // transform 0, convert 0 (channels as coded, 16-bit). The frequency limit
    // (24,000 Hz in every caller) lies at or above the Nyquist frequency of
    // every MPEG rate, so nothing is ever cut by it. Other option values are
    // refused. False on failure.
    bool Init(std::span<const std::uint8_t> header, int frameBytes, int reduction, int transform, int convert,
              int frequencyLimit);
    DecoderInfo Info() const;
    // Decodes one whole frame (the bytes from its header on) into out.
    // consumed is the frame's length (0 when nothing could be taken); a frame
    // the decoder rejects produces no PCM.
    DecodeResult Decode(std::span<const std::uint8_t> frame, std::span<std::int16_t> out);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    DecoderInfo info_;
};

} // namespace audio
