#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/tpdf_dither.h"

namespace audio {

class FlacDecoder; // libFLAC's stream decoder, owned

// What a FLAC stream's STREAMINFO block says.
struct FlacStreamInfo {
    std::uint32_t sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::uint64_t totalFrames = 0; // 0: the stream does not state its length
};

// A FLAC stream decoded with libFLAC from an open file descriptor (which
// stays the caller's), delivered as interleaved 16-bit samples: up to 16
// bits as they are (fewer bits shifted up), more than 16 bits reduced with
// the caller's dither. libsndfile reads FLAC through libFLAC too; going to
// libFLAC directly spares its extra copy and conversion, so the producer
// keeps up with libFLAC alone.
class FlacStream {
public:
    // Reads the metadata; null when the stream has no usable STREAMINFO.
    static std::unique_ptr<FlacStream> open(int fd);
    ~FlacStream();
    FlacStream(const FlacStream&) = delete;
    FlacStream& operator=(const FlacStream&) = delete;

    const FlacStreamInfo& info() const { return info_; }

    // Decodes up to out.size() / channels frames into out: the number of
    // frames, 0 at the end of the stream, nothing after a decoder error (a
    // frame that lost sync, a bad header, a CRC mismatch). dither is used,
    // and needed, only for more than 16 bits.
    std::optional<std::size_t> read(std::span<std::int16_t> out, TpdfDither* dither);

    // Moves to a frame (sample per channel) so that the next read starts
    // there; false (and the stream failed) when libFLAC cannot get there.
    bool seek(std::uint64_t frame, TpdfDither* dither);

private:
    friend struct FlacCallbacks; // libFLAC's callbacks, in the source file
    explicit FlacStream(int fd);
    void keepFrame(unsigned frames, const std::int32_t* const channels[]);

    int fd_;
    std::unique_ptr<FlacDecoder> decoder_;
    FlacStreamInfo info_;
    bool infoSeen_ = false;
    bool failed_ = false;
    TpdfDither* dither_ = nullptr;
    // Decoded samples of the last frame not yet handed out.
    std::vector<std::int16_t> pending_;
    std::size_t pendingAt_ = 0;
    std::vector<float> scratch_;
};

} // namespace audio
