#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "player/wave_out.h"

namespace player {

// A wave output without a sound device, for tests and headless runs. It
// consumes the buffers either at once (each is reported played as it is
// written) or in real time (176,400 bytes a second, on a thread of its own).
class NullWaveOut final : public WaveOut {
public:
    enum class Pace { Instant, RealTime };

    explicit NullWaveOut(Pace pace = Pace::Instant);
    ~NullWaveOut() override;
    NullWaveOut(const NullWaveOut&) = delete;
    NullWaveOut& operator=(const NullWaveOut&) = delete;

    bool open(base::Notifier& completions) override;
    void close() override;
    bool isOpen() const override;
    WaveOutError lastError() const override { return WaveOutError::None; }

    void write(const WaveBuffer& buffer) override;
    void pause() override;
    void reset() override;
    std::optional<std::uint64_t> position() override;

    VolumeRange volumeRange() const override { return {}; }
    int volume() const override;
    void setVolume(int level) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Queued {
        int number = 0;
        std::uint64_t playback = 0;
        std::uint64_t bytes = 0;
    };

    void run();
    void complete(const Queued& buffer);
    // The real-time end of the head buffer.
    Clock::time_point headEnd() const;

    const Pace pace_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    base::Notifier* completions_ = nullptr;
    std::deque<Queued> queue_;
    std::uint64_t played_ = 0;       // bytes since the last reset
    Clock::time_point headStarted_;  // when the head buffer began to play
    bool paused_ = false;
    bool quit_ = false;
    int level_ = VolumeRange{}.maximum;
    std::thread thread_;
};

} // namespace player
