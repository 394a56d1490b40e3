#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/notifier.h"

namespace player {

// One buffer handed to the output: the bytes, its number (reported back when
// it has played) and the playback it belongs to.
struct WaveBuffer {
    std::span<const std::byte> bytes;
    int number = 0;
    std::uint64_t playback = 0;
};

// Why the output could not be opened.
enum class WaveOutError { None, NoDevice, CannotOpen };

// The range of the output volume; a level lies in [minimum, maximum].
struct VolumeRange {
    int minimum = 0;
    int maximum = 65535;
};

// The system's wave output: 44,100 Hz, 16-bit, stereo PCM. Buffers play in
// the order they were written; each one that has played is reported as
// message kMsgBufferDone (wParam its number, lParam its playback) to the
// notifier given to open(). Every call returns at once; none waits for
// audio to play.
//
// A buffer's bytes must stay unchanged until it is reported or reset()
// returns; after reset() no buffer written before it is reported any more
// (a report already posted may still arrive: its playback tells it apart).
class WaveOut {
public:
    virtual ~WaveOut() = default;

    // Opens the default output device. False when there is none or it
    // cannot be opened; lastError() then says which.
    virtual bool open(base::Notifier& completions) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual WaveOutError lastError() const = 0;

    // Queues a buffer behind the ones written before.
    virtual void write(const WaveBuffer& buffer) = 0;
    // Holds the output where it is.
    virtual void pause() = 0;
    // Drops every queued buffer; the output plays again from the next write,
    // and its position starts at 0.
    virtual void reset() = 0;
    // Bytes played since the last reset (or open); empty when unknown.
    virtual std::optional<std::uint64_t> position() = 0;

    virtual VolumeRange volumeRange() const = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int level) = 0;
};

} // namespace player
