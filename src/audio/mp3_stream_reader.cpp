#include "audio/mp3_stream_reader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/types.h>
#include <unistd.h>

#include "audio/read_only_file.h"

namespace audio {

namespace {

// The look-ahead a sync needs for the Xing check: the latest tag offset plus
// the four tag bytes.
constexpr std::size_t kXingLookAhead = 40;

// Headers after a candidate that must agree with it: for the first frame of
// the stream, and for a frame found after skipped bytes.
constexpr int kFirstFrameConfirmations = 2;
constexpr int kResyncConfirmations = 1;
// The longest frame (MPEG-2.5 Layer II at 160 kbit/s and 8,000 Hz), and the
// bytes the confirmations look at.
constexpr std::size_t kLongestFrame = 2881;
constexpr std::size_t kConfirmLookAhead = (kFirstFrameConfirmations + 1) * kLongestFrame + kMp3HeaderBytes;
// An ID3v1 tag closes a file: "TAG" and 125 more bytes.
constexpr std::size_t kId3v1Bytes = 128;

} // namespace

Mp3StreamReader::~Mp3StreamReader()
{
    close();
}

void Mp3StreamReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
    position_ = available_ = 0;
    first_.reset();
}

Mp3StreamReader::OpenStatus Mp3StreamReader::open(const std::filesystem::path& path, std::uint64_t id3v2Size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return OpenStatus::CannotOpen;
    return adopt(fd, id3v2Size);
}

Mp3StreamReader::OpenStatus Mp3StreamReader::adopt(int fd, std::uint64_t id3v2Size)
{
    close();
    fd_ = fd;
    threshold_ = kRefillThreshold;
    atEnd_ = false;
    if (::lseek(fd_, static_cast<off_t>(id3v2Size), SEEK_SET) < 0)
        ::lseek(fd_, 0, SEEK_SET);
    SkipToFirstAudioFrame();
    try {
        buffer_.assign(kBufferSize, 0);
    } catch (const std::bad_alloc&) {
        close();
        return OpenStatus::NoMemory;
    }
    position_ = available_ = 0;
    return OpenStatus::Ok;
}

bool Mp3StreamReader::Refill()
{
    if (available_ >= threshold_)
        return true;
    return fill();
}

bool Mp3StreamReader::fill()
{
    if (atEnd_)
        return true;
    std::memmove(buffer_.data(), buffer_.data() + position_, available_);
    position_ = 0;
    std::size_t room = buffer_.size() - available_;
    while (room > 0) {
        ssize_t n = ::read(fd_, buffer_.data() + available_, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            threshold_ = 0;
            return false;
        }
        if (n == 0) {
            atEnd_ = true;
            break;
        }
        available_ += static_cast<std::size_t>(n);
        room -= static_cast<std::size_t>(n);
    }
    return true;
}

void Mp3StreamReader::SkipToFirstAudioFrame()
{
    std::array<std::uint8_t, kSkipWindow> window{};
    off_t start = ::lseek(fd_, 0, SEEK_CUR);
    if (start < 0)
        return;
    for (;;) {
        const ssize_t got = readAt(fd_, window.data(), window.size(), static_cast<std::uint64_t>(start));
        if (got <= 0)
            break;
        const std::size_t n = static_cast<std::size_t>(got);
        const bool full = n == window.size();
        const std::size_t last = std::min(n, kSkipWindowStep);
        off_t next = start + static_cast<off_t>(kSkipWindowStep);
        bool restarted = false;
        for (std::size_t p = 0; p < last; ++p) {
            if (p + 1 >= n || !isMp3Sync(window[p], window[p + 1]))
                continue;
            if (full && p + kXingLookAhead > n) {
                next = start + static_cast<off_t>(p); // look again with room to check
                break;
            }
            const auto span = std::span<const std::uint8_t>(window).first(n).subspan(p);
            const auto header = parseMp3FrameHeader(span);
            if (header && isXingFrame(*header, span)) {
                next = start + static_cast<off_t>(p) + header->frameLength;
                restarted = true;
                break;
            }
            ::lseek(fd_, start + static_cast<off_t>(p), SEEK_SET);
            return;
        }
        if (!full && !restarted)
            break;
        start = next;
    }
    ::lseek(fd_, start, SEEK_SET);
}

void Mp3StreamReader::advance(std::size_t bytes)
{
    bytes = std::min(bytes, available_);
    position_ += bytes;
    available_ -= bytes;
}

bool Mp3StreamReader::framesEndAt(std::size_t offset) const
{
    if (!atEnd_)
        return false;
    const auto bytes = data();
    if (offset + kMp3HeaderBytes > bytes.size())
        return true;
    return bytes.size() - offset == kId3v1Bytes && bytes[offset] == 'T' && bytes[offset + 1] == 'A'
        && bytes[offset + 2] == 'G';
}

bool Mp3StreamReader::confirmed(const Mp3FrameHeader& header, int depth) const
{
    const auto bytes = data();
    std::size_t offset = static_cast<std::size_t>(header.frameLength);
    for (int i = 0; i < depth; ++i) {
        if (framesEndAt(offset))
            return true;
        if (offset + kMp3HeaderBytes > bytes.size())
            return false;
        const auto next = parseMp3FrameHeader(bytes.subspan(offset));
        if (!next || !sameStreamFormat(header, *next))
            return false;
        offset += static_cast<std::size_t>(next->frameLength);
    }
    return true;
}

Mp3StreamReader::NextFrame Mp3StreamReader::nextFrame(long watchdog)
{
    NextFrame result;
    long skipped = 0;
    for (;;) {
        if (!Refill()) {
            result.status = FrameStatus::ReadError;
            return result;
        }
        if (available_ < kMp3HeaderBytes) {
            result.status = FrameStatus::EndOfStream;
            return result;
        }
        const auto header = parseMp3FrameHeader(data());
        if (header && (!first_ || sameStreamFormat(*first_, *header))) {
            const int depth = !first_ ? kFirstFrameConfirmations : skipped > 0 ? kResyncConfirmations : 0;
            const std::size_t needed = depth > 0 ? kConfirmLookAhead : static_cast<std::size_t>(header->frameLength);
            if (needed > available_ && !atEnd_) {
                if (!fill()) {
                    result.status = FrameStatus::ReadError;
                    return result;
                }
                continue;
            }
            if (static_cast<std::size_t>(header->frameLength) > available_) {
                result.status = FrameStatus::EndOfStream;
                return result;
            }
            if (depth == 0 || confirmed(*header, depth)) {
                if (!first_)
                    first_ = *header;
                result.status = FrameStatus::Frame;
                result.header = *header;
                return result;
            }
        }
        advance(1);
        if (++skipped > watchdog) {
            result.status = FrameStatus::WatchdogExpired;
            return result;
        }
    }
}

} // namespace audio
