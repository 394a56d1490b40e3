#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/file_type.h"
#include "audio/flac_stream.h"
#include "audio/tpdf_dither.h"

struct sf_private_tag; // libsndfile's SNDFILE

namespace audio {

// What libsndfile tells about a source.
struct SoundFormat {
    FileType type = FileType::None;
    std::uint32_t sampleRate = 0;
    int channels = 0;
    // Stored bits of a PCM or floating-point source; 0 for Vorbis, Opus and
    // the other codecs, which have no bit depth of their own.
    int bitsPerSample = 0;
    // Decoded with more than 16 bits (24- and 32-bit PCM, floating point,
    // Vorbis, Opus): read as floating point and reduced with TPDF dither.
    bool dithered = false;
    // Samples stored as floating point (WAVE, AIFF-C): clipped at full scale.
    bool floatingPoint = false;
    // The frame count the file states (FLAC's stream info, AIFF's COMM
    // chunk, the last Ogg granule position); empty when it states none.
    std::optional<std::uint64_t> statedFrames;
};

// Sample rates a source may have: the converter turns them into 44,100 Hz.
inline constexpr std::uint32_t kMinSoundFileRate = 1000;
inline constexpr std::uint32_t kMaxSoundFileRate = 768000;

// A FLAC, Ogg Vorbis, Opus, AIFF or WAVE file (PCM or floating point, also
// RF64 and Wave64) opened through libsndfile and read
// as interleaved 16-bit PCM of its own rate and channels (FLAC streams, once
// libsndfile has recognised them, are decoded by libFLAC directly). Sources of more
// than 16 bits are reduced with TPDF dither seeded from the path and the
// stated length, so every reading of one file gives the same samples.
//
// Reading is exact: a decoder error, or a stream that ends before or runs
// past the frame count the file states, is a read error, never silence or a
// quietly shortened track. Closed with the object.
class SoundFile {
public:
    enum class Status {
        Ok,
        CannotOpen,      // missing, unreadable or not a regular file
        Unreadable,      // libsndfile cannot make sense of it (damaged header, unknown format)
        Unsupported,     // a format libsndfile reads but the layout does not take (CAF, ADPCM WAVE, ...)
        TooManyChannels, // more than two channels
        RateOutOfRange,  // a sample rate the converter cannot take
    };

    explicit SoundFile(const std::filesystem::path& path);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Ok; }
    const SoundFormat& format() const { return format_; }

    // Reads up to out.size() / channels frames into out. Returns the number
    // of frames read, 0 once the stream has ended, or nothing on a read
    // error (then and ever after).
    std::optional<std::size_t> read(std::span<std::int16_t> out);

    // Moves to a frame (sample per channel) from the start: the next read
    // starts there. False, and the file failed, when the decoder cannot
    // seek there or the frame lies beyond the stated length.
    bool seek(std::uint64_t frame);

    // Reads the rest of the stream to count its frames: the exact length
    // when the file states none. Nothing on a read error.
    std::optional<std::uint64_t> countFrames();

private:
    Status open(const std::filesystem::path& path);
    Status openFlac();
    std::optional<std::size_t> readFrames(std::span<std::int16_t> out, std::size_t frames);

    Status status_ = Status::CannotOpen;
    int fd_ = -1;
    sf_private_tag* file_ = nullptr;
    std::unique_ptr<FlacStream> flac_;
    SoundFormat format_;
    std::optional<TpdfDither> dither_;
    std::vector<float> scratch_; // decoded samples before the dither
    std::uint64_t framesRead_ = 0;
    bool failed_ = false;
};

} // namespace audio
