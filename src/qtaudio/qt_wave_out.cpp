#include "qtaudio/qt_wave_out.h"

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "base/notifier.h"
#include "player/player_messages.h"

namespace qtaudio {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBytesPerFrame = 4;
// How often the played time is compared with the buffers' ends.
constexpr int kPollMilliseconds = 20;
// What the sound server holds ahead of the speaker: 0.3 s. Asked for anew
// with every stream, because a sink reopened without it asks for the
// latency the server granted last time, which shrinks with each reopening
// until the stream starves (dropouts after a few seeks, then silence).
constexpr qsizetype kSinkBufferBytes = kSampleRate * kBytesPerFrame * 3 / 10;

QAudioFormat cdAudioFormat()
{
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// A level of the volume range as the sink's linear volume, so that the
// slider's steps sound even.
qreal linearVolume(int level)
{
    const player::VolumeRange range;
    const qreal fraction = qreal(level - range.minimum) / qreal(range.maximum - range.minimum);
    return QAudio::convertVolume(std::clamp<qreal>(fraction, 0.0, 1.0), QAudio::LogarithmicVolumeScale,
                                 QAudio::LinearVolumeScale);
}

} // namespace

// What the caller's thread and the sink's thread share, under one lock. The
// lock is held only to read or change these fields: never while posting a
// report, nor across a call into the sink.
struct QtWaveOut::Shared {
    struct Entry {
        std::span<const std::byte> bytes;
        std::size_t read = 0;       // bytes already handed to the sink
        int number = 0;
        std::uint64_t playback = 0;
        std::uint64_t end = 0;      // stream offset just after its last byte
    };

    std::mutex mutex;
    // Set by open(); cleared by close() only after the sink's thread has
    // stopped, so a report taken under the lock may be posted after it.
    base::Notifier* completions = nullptr;
    std::deque<Entry> pending;      // written, not yet all handed to the sink
    std::deque<Entry> handed;       // handed to the sink, not yet played
    std::uint64_t written = 0;      // bytes written since the last reset
    std::uint64_t resets = 0;       // counts resets
    std::uint64_t streamResets = 0; // the reset the sink's current stream follows
    std::uint64_t played = 0;       // bytes of the current stream played
    bool paused = false;            // the sink is given nothing until the next reset
    std::atomic<int> level{player::VolumeRange{}.maximum};

    bool streamIsCurrent() const { return streamResets == resets; }
};

namespace {

// The sink's source in pull mode: the written buffers' bytes in order.
class BufferSource final : public QIODevice {
public:
    explicit BufferSource(QtWaveOut::Shared& shared, QObject* parent) : QIODevice(parent), shared_(shared) {}

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::lock_guard lock(shared_.mutex);
        // A paused output, or a stream that a reset has replaced, takes nothing more.
        if (shared_.paused || !shared_.streamIsCurrent())
            return 0;
        qint64 copied = 0;
        while (copied < maxSize && !shared_.pending.empty()) {
            QtWaveOut::Shared::Entry& head = shared_.pending.front();
            const std::size_t count = std::min<std::size_t>(head.bytes.size() - head.read, std::size_t(maxSize - copied));
            std::memcpy(data + copied, head.bytes.data() + head.read, count);
            head.read += count;
            copied += qint64(count);
            if (head.read == head.bytes.size()) {
                shared_.handed.push_back(head);
                shared_.pending.pop_front();
            }
        }
        return copied;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QtWaveOut::Shared& shared_;
};

} // namespace

// Owns the sink on the output's thread: one stream per reset, fed from the
// written buffers, and the reports of buffers whose last byte has played.
// Work queued for it after shutdown() is ignored.
class QtWaveOut::Host final : public QObject {
public:
    Host(Shared& shared, const QAudioDevice& device) : shared_(shared), device_(device) {}

    // False when the sound server refuses the stream.
    bool open()
    {
        source_ = new BufferSource(shared_, this);
        // Unbuffered: no byte of a stream that a reset ended waits in the
        // device for the next stream.
        source_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { reportPlayed(); });
        timer_->start(kPollMilliseconds);
        sink_ = std::make_unique<QAudioSink>(device_, cdAudioFormat());
        sink_->setVolume(linearVolume(shared_.level));
        startStream();
        return sink_->error() == QAudio::NoError && sink_->state() != QAudio::StoppedState;
    }

    // A new stream that plays from the first byte written after the last
    // reset; the old one goes with what it still holds.
    void restart()
    {
        if (!sink_)
            return;
        sink_->stop();
        startStream();
    }

    void shutdown()
    {
        // A sink being destroyed runs the events queued for this thread: the
        // work queued behind must find no sink.
        std::unique_ptr<QAudioSink> sink = std::move(sink_);
        sink.reset();
        delete timer_;
        timer_ = nullptr;
        delete source_;
        source_ = nullptr;
    }

    // New bytes to play: a sink that ran dry starts pulling again.
    void feed()
    {
        if (sink_)
            emit source_->readyRead();
    }

    void applyVolume()
    {
        if (sink_)
            sink_->setVolume(linearVolume(shared_.level));
    }

private:
    void startStream()
    {
        {
            std::lock_guard lock(shared_.mutex);
            shared_.streamResets = shared_.resets;
            shared_.played = 0;
        }
        sink_->setBufferSize(kSinkBufferBytes);
        sink_->start(source_);
    }

    void reportPlayed()
    {
        if (!sink_)
            return;
        const qint64 frames = (sink_->processedUSecs() * kSampleRate + 500000) / 1000000;
        std::vector<base::Message> reports;
        base::Notifier* completions = nullptr;
        {
            std::lock_guard lock(shared_.mutex);
            if (!shared_.streamIsCurrent())
                return;
            shared_.played = std::uint64_t(std::max<qint64>(frames, 0)) * kBytesPerFrame;
            while (!shared_.handed.empty() && shared_.handed.front().end <= shared_.played) {
                const Shared::Entry& done = shared_.handed.front();
                base::Message message;
                message.id = player::kMsgBufferDone;
                message.wParam = done.number;
                message.lParam = static_cast<std::int64_t>(done.playback);
                reports.push_back(std::move(message));
                shared_.handed.pop_front();
            }
            completions = shared_.completions;
        }
        // Posted after the lock is released: a receiver that answers at once
        // with a write takes the same lock.
        if (completions)
            for (base::Message& message : reports)
                completions->post(std::move(message));
    }

    Shared& shared_;
    QAudioDevice device_;
    BufferSource* source_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<QAudioSink> sink_;
};

QtWaveOut::QtWaveOut() : shared_(std::make_unique<Shared>()) {}

QtWaveOut::~QtWaveOut()
{
    close();
}

bool QtWaveOut::open(base::Notifier& completions)
{
    if (host_)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        error_ = player::WaveOutError::NoDevice;
        return false;
    }
    if (!device.isFormatSupported(cdAudioFormat())) {
        error_ = player::WaveOutError::CannotOpen;
        return false;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->completions = &completions;
    }
    thread_.start();
    host_ = new Host(*shared_, device);
    host_->moveToThread(&thread_);
    bool started = false;
    QMetaObject::invokeMethod(host_, [this, &started] { started = host_->open(); },
                              Qt::BlockingQueuedConnection);
    if (!started) {
        close();
        error_ = player::WaveOutError::CannotOpen;
        return false;
    }
    error_ = player::WaveOutError::None;
    return true;
}

void QtWaveOut::close()
{
    if (host_) {
        QMetaObject::invokeMethod(host_, [this] { host_->shutdown(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete host_;
        host_ = nullptr;
    }
    std::lock_guard lock(shared_->mutex);
    shared_->completions = nullptr;
    shared_->pending.clear();
    shared_->handed.clear();
}

bool QtWaveOut::isOpen() const
{
    return host_ != nullptr;
}

void QtWaveOut::write(const player::WaveBuffer& buffer)
{
    if (!host_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->written += buffer.bytes.size();
        shared_->pending.push_back({buffer.bytes, 0, buffer.number, buffer.playback, shared_->written});
    }
    QMetaObject::invokeMethod(host_, [host = host_] { host->feed(); }, Qt::QueuedConnection);
}

void QtWaveOut::pause()
{
    // The sink is starved rather than suspended: it plays out the little it
    // holds, and a reset replaces the stream anyway.
    std::lock_guard lock(shared_->mutex);
    shared_->paused = true;
}

void QtWaveOut::reset()
{
    if (!host_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.clear();
        shared_->handed.clear();
        shared_->written = 0;
        shared_->paused = false;
        ++shared_->resets;
    }
    // The old stream, with what it still holds, goes; a new one plays the
    // bytes written from now on.
    QMetaObject::invokeMethod(host_, [host = host_] { host->restart(); }, Qt::QueuedConnection);
}

std::optional<std::uint64_t> QtWaveOut::position()
{
    if (!host_)
        return std::nullopt;
    std::lock_guard lock(shared_->mutex);
    return shared_->streamIsCurrent() ? shared_->played : 0;
}

int QtWaveOut::volume() const
{
    return shared_->level;
}

void QtWaveOut::setVolume(int level)
{
    shared_->level = level;
    if (host_)
        QMetaObject::invokeMethod(host_, [host = host_] { host->applyVolume(); }, Qt::QueuedConnection);
}

} // namespace qtaudio
