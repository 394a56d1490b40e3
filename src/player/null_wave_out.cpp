/*
 * Stands in for a sound device. Each written buffer is reported back as a kMsgBufferDone message
 * on the notifier given to open, carrying the buffer's number and playback tag. At Instant pace,
 * write reports a buffer at once unless paused. At RealTime pace, buffers queue and run() releases
 * each one on its own thread once its playing time has passed. One mutex guards all state, and
 * changed_ wakes the thread after every write, reset and close.
 */
#include "player/null_wave_out.h"

#include <algorithm>

#include "audio/pcm_block.h"
#include "player/player_messages.h"

namespace player {

namespace {

std::chrono::nanoseconds playingTime(std::uint64_t bytes)
{
    // A full block lasts one second, so a buffer of half a block's bytes lasts 500 ms.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(bytes * 1'000'000'000ULL / audio::kPcmBlockBytes));
}

} // namespace

NullWaveOut::NullWaveOut(Pace pace) : pace_(pace) {}

NullWaveOut::~NullWaveOut()
{
    // The thread must be joined here, before the members it uses are destroyed.
    close();
}

bool NullWaveOut::open(base::Notifier& completions)
{
    std::lock_guard lock(mutex_);
    // A second open keeps the first notifier.
    if (completions_)
        return true;
    completions_ = &completions;
    // Clears the quit_ flag left by an earlier close, so a new thread does not exit at once.
    quit_ = false;
    // Instant pace needs no thread, because buffers complete inside write().
    if (pace_ == Pace::RealTime)
        thread_ = std::thread([this] { run(); });
    return true;
}

void NullWaveOut::close()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // Queued buffers are dropped without a report.
        queue_.clear();
        completions_ = nullptr;
    }
    changed_.notify_all();
    // The thread is joinable only at RealTime pace, and only on the first close after an open.
    if (thread_.joinable())
        thread_.join();
}

bool NullWaveOut::isOpen() const
{
    std::lock_guard lock(mutex_);
    return completions_ != nullptr;
}

void NullWaveOut::complete(const Queued& buffer)
{
    base::Message done;
    done.id = kMsgBufferDone;
    done.wParam = buffer.number;
    done.lParam = static_cast<std::int64_t>(buffer.playback);
    // Called only with mutex_ held, both from write and from run.
    completions_->post(std::move(done));
}

void NullWaveOut::write(const WaveBuffer& buffer)
{
    // Only the size is kept; the bytes are never read.
    const Queued queued{buffer.number, buffer.playback, buffer.bytes.size()};
    std::lock_guard lock(mutex_);
    // Writes to a closed output vanish without a report.
    if (!completions_)
        return;
    // While paused, even Instant pace queues the buffer instead of reporting it.
    if (pace_ == Pace::Instant && !paused_) {
        played_ += queued.bytes;
        complete(queued);
        return;
    }
    // The start time is set only for a buffer that becomes the head; each later head takes its
    // start from run().
    if (queue_.empty())
        headStarted_ = Clock::now();
    queue_.push_back(queued);
    changed_.notify_all();
}

void NullWaveOut::pause()
{
    std::lock_guard lock(mutex_);
    // paused_ is cleared only by reset.
    paused_ = true;
}

void NullWaveOut::reset()
{
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        // The count restarts at 0, which is why the controller adds its own positionBase_.
        played_ = 0;
        paused_ = false;
    }
    changed_.notify_all();
}

std::optional<std::uint64_t> NullWaveOut::position()
{
    std::lock_guard lock(mutex_);
    if (!completions_)
        return std::nullopt;
    std::uint64_t position = played_;
    if (pace_ == Pace::RealTime && !queue_.empty() && !paused_) {
        // Capped at the head's length, so the position never runs ahead while run() has not yet
        // popped the head. Example: 0.3 s into a full block gives 52,920 bytes.
        const auto elapsed = std::min(Clock::now() - headStarted_, playingTime(queue_.front().bytes));
        const auto bytes = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) * audio::kPcmBlockBytes / 1'000'000'000ULL;
        // Rounded down to whole 4-byte stereo frames.
        position += bytes / 4 * 4;
    }
    return position;
}

int NullWaveOut::volume() const
{
    std::lock_guard lock(mutex_);
    return level_;
}

void NullWaveOut::setVolume(int level)
{
    std::lock_guard lock(mutex_);
    level_ = level;
}

NullWaveOut::Clock::time_point NullWaveOut::headEnd() const
{
    // Requires a non-empty queue and mutex_ held.
    return headStarted_ + std::chrono::duration_cast<Clock::duration>(playingTime(queue_.front().bytes));
}

void NullWaveOut::run()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (queue_.empty() || paused_) {
            // Waits without a timeout; write, reset and close notify.
            changed_.wait(lock);
            continue;
        }
        const Clock::time_point end = headEnd();
        if (Clock::now() < end) {
            // A write or close can wake the wait early; the loop then checks everything again.
            changed_.wait_until(lock, end);
            continue;
        }
        const Queued head = queue_.front();
        queue_.pop_front();
        played_ += head.bytes;
        // The next head starts at this buffer's end, not at now, so lateness does not add up over
        // buffers.
        headStarted_ = end;
        complete(head);
    }
}

} // namespace player
