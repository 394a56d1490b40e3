#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "audio/mp3_frame_header.h"

namespace audio {

// The MPEG audio bitstream reader: one object per open file, so several
// files can be read at the same time by different owners.
//
// It reads the file through a 60,000-byte buffer that is topped up whenever
// fewer than 2,500 unread bytes remain, finds the first audio frame
// (skipping a leading ID3v2 tag and Xing/Info header frames) and walks
// frames, skipping bytes that do not start a frame of the stream. A run of
// more skipped bytes than the watchdog allows ends the walk.
//
// What a decoder takes for a frame is what the reader takes: the first frame
// fixes the stream's version, layer and sample rate, and a header of another
// format later on is garbage. A header counts as the first frame only when
// the two headers after it agree with it, and a header found after skipped
// bytes only when the next one agrees, or when the data ends there (the end
// of the file, or an ID3v1 tag): a sync inside random bytes is not a stream.
class Mp3StreamReader {
public:
    static constexpr std::size_t kBufferSize = 60000;
    static constexpr std::size_t kRefillThreshold = 2500;
    static constexpr std::size_t kSkipWindow = 1441;
    static constexpr std::size_t kSkipWindowStep = kSkipWindow - 1;
    // The "MP3DecoderWatchDog" default, and its floor.
    static constexpr long kDefaultWatchdog = 409600;

    enum class OpenStatus { Ok, CannotOpen, NoMemory };
    enum class FrameStatus { Frame, EndOfStream, WatchdogExpired, ReadError };

    struct NextFrame {
        FrameStatus status = FrameStatus::EndOfStream;
        Mp3FrameHeader header; // valid for FrameStatus::Frame
    };

    Mp3StreamReader() = default;
    ~Mp3StreamReader();
    Mp3StreamReader(const Mp3StreamReader&) = delete;
    Mp3StreamReader& operator=(const Mp3StreamReader&) = delete;

    // Opens a file for reading, positions it after a leading ID3v2 tag of
    // id3v2Size bytes (0: none) and after any Xing header frames
    // (SkipToFirstAudioFrame), and allocates the buffer.
    OpenStatus open(const std::filesystem::path& path, std::uint64_t id3v2Size);
    // The same on a descriptor the reader takes over (closes it).
    OpenStatus adopt(int fd, std::uint64_t id3v2Size);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Tops the buffer up when fewer than kRefillThreshold bytes are unread:
    // moves the unread bytes to the start and fills the rest from the file.
    // End of file is not an error. False on a read error (after which the
    // buffer is never topped up again).
    bool Refill();

    // From the current file position, reads windows of 1,441 bytes, 1,440
    // apart, and stops at the first sync (0xFF, then 0xE0 set) that does not
    // begin a Xing/Info header frame; a Xing/Info frame is stepped over. A
    // sync too close to the end of a full window to check for a Xing tag
    // starts the next window. Leaves the file positioned at the sync (or at
    // the last window when the file ends first).
    void SkipToFirstAudioFrame();

    // The unread bytes of the buffer.
    std::span<const std::uint8_t> data() const
    {
        return std::span<const std::uint8_t>(buffer_).subspan(position_, available_);
    }
    std::size_t available() const { return available_; }
    void advance(std::size_t bytes);

    // Finds the frame at the read position or after it: Refill, then a
    // header of the stream (see above) whose whole frame is in the buffer is
    // a frame; a header whose frame runs past the end of the file, or fewer
    // than 4 bytes left, is the end of the stream; anything else is skipped
    // byte by byte, and more than `watchdog` bytes skipped in a row end the
    // search. The frame is not consumed: advance() past it.
    NextFrame nextFrame(long watchdog);

private:
    // Moves the unread bytes to the start and fills the rest of the buffer.
    bool fill();
    // True when the `depth` headers after the frame at the read position
    // agree with its format, or the frames end before them.
    bool confirmed(const Mp3FrameHeader& header, int depth) const;
    bool framesEndAt(std::size_t offset) const;

    int fd_ = -1;
    bool atEnd_ = false;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::size_t available_ = 0;
    std::size_t threshold_ = kRefillThreshold;
    std::optional<Mp3FrameHeader> first_; // the stream's first frame, once found
};

} // namespace audio
