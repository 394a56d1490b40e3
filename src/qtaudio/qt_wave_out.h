#pragma once
#include <QThread>

#include <memory>

#include "player/wave_out.h"

namespace qtaudio {

// The desktop's sound output through Qt Multimedia's QAudioSink, which
// reaches PipeWire or PulseAudio. The sink runs on a thread of its own with
// an event loop, so the output works the same under the desktop program's
// window and under the command line, which needs only a QCoreApplication.
// The sink pulls the written buffers' bytes; a buffer counts as played once
// the sink's played time has passed its last byte. The volume is this
// output's own (QAudioSink::setVolume), never the system's master level.
class QtWaveOut final : public player::WaveOut {
public:
    QtWaveOut();
    ~QtWaveOut() override;
    QtWaveOut(const QtWaveOut&) = delete;
    QtWaveOut& operator=(const QtWaveOut&) = delete;

    // Waits for the sound server's answer; every other call returns at once.
    bool open(base::Notifier& completions) override;
    void close() override;
    bool isOpen() const override;
    player::WaveOutError lastError() const override { return error_; }

    void write(const player::WaveBuffer& buffer) override;
    void pause() override;
    void reset() override;
    std::optional<std::uint64_t> position() override;

    player::VolumeRange volumeRange() const override { return {}; }
    int volume() const override;
    void setVolume(int level) override;

    struct Shared;
    class Host;

private:
    std::unique_ptr<Shared> shared_;
    QThread thread_;
    Host* host_ = nullptr; // lives on thread_ while open
    player::WaveOutError error_ = player::WaveOutError::None;
};

} // namespace qtaudio
