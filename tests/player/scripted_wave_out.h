#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "player/player_messages.h"
#include "player/wave_out.h"

namespace playertest {

// A wave output under the test's control: it keeps a copy of every buffer
// written and reports buffers played either as they are written (instant)
// or one at a time when the test says so.
class ScriptedWaveOut final : public player::WaveOut {
public:
    struct Written {
        int number = 0;
        std::uint64_t playback = 0;
        std::vector<std::byte> bytes;
    };

    explicit ScriptedWaveOut(bool instant = false) : instant_(instant) {}

    bool open(base::Notifier& completions) override
    {
        if (refuse)
            return false;
        completions_ = &completions;
        return true;
    }
    void close() override { completions_ = nullptr; }
    bool isOpen() const override { return completions_ != nullptr; }
    player::WaveOutError lastError() const override
    {
        return refuse ? player::WaveOutError::NoDevice : player::WaveOutError::None;
    }

    void write(const player::WaveBuffer& buffer) override
    {
        written.push_back({buffer.number, buffer.playback, {buffer.bytes.begin(), buffer.bytes.end()}});
        queued_.push_back(written.size() - 1);
        if (instant_)
            completeNext();
    }
    void pause() override { ++pauses; }
    void reset() override
    {
        queued_.clear();
        played = 0;
        ++resets;
    }
    std::optional<std::uint64_t> position() override { return played; }

    player::VolumeRange volumeRange() const override { return {}; }
    int volume() const override { return level; }
    void setVolume(int value) override { level = value; }

    // Reports the oldest queued buffer as played; false when none is queued.
    bool completeNext()
    {
        if (queued_.empty() || !completions_)
            return false;
        const Written& buffer = written[queued_.front()];
        queued_.pop_front();
        played += buffer.bytes.size();
        base::Message done;
        done.id = player::kMsgBufferDone;
        done.wParam = buffer.number;
        done.lParam = static_cast<std::int64_t>(buffer.playback);
        completions_->post(std::move(done));
        return true;
    }
    std::size_t queuedCount() const { return queued_.size(); }

    // Every byte written for one playback, in order.
    std::vector<std::byte> bytesOf(std::uint64_t playback) const
    {
        std::vector<std::byte> all;
        for (const Written& w : written)
            if (w.playback == playback)
                all.insert(all.end(), w.bytes.begin(), w.bytes.end());
        return all;
    }

    std::vector<Written> written;
    bool refuse = false;
    int pauses = 0;
    int resets = 0;
    int level = player::VolumeRange{}.maximum;
    std::uint64_t played = 0;

private:
    bool instant_;
    base::Notifier* completions_ = nullptr;
    std::deque<std::size_t> queued_;
};

} // namespace playertest
