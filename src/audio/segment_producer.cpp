#include "audio/segment_producer.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/audio_messages.h"
#include "audio/block_emitter.h"
#include "audio/read_only_file.h"
#include "base/file_descriptor.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

// Takes the blocks of a whole-file producer and passes on the segment's
// stream: the leading silence, then the producer's audio up to the end of the
// segment, cut into one-second blocks again. When the segment is complete it
// sets its own stop event, so the producer stops decoding; the stop event of
// the real sink stops the producer too.
class SegmentSink : public BlockSink {
public:
    SegmentSink(BlockSink& target, const SourceSegment& segment)
        : target_(target), silence_(std::uint64_t(segment.leadingSilence) * disc::kFrameBytes),
          audio_(std::uint64_t(segment.frames) * disc::kFrameBytes)
    {
    }

    bool hasRoom() override
    {
        if (target_.stopEvent().isSet())
            stop_.set();
        return target_.hasRoom();
    }

    void append(std::unique_ptr<PcmBlock> block) override
    {
        if (failed_ || complete_)
            return;
        if (!putSilence())
            return;
        const std::span<const std::byte> bytes = block->bytes();
        take(bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), audio_ - audioTaken_))));
        if (audioTaken_ == audio_ || block->kind == BLOCK_TRACK_END)
            finish();
    }

    base::ManualResetEvent& stopEvent() override { return stop_; }

    // After the producer returned: the segment's end when the producer
    // delivered less (a source shorter than its cue says, or a stop).
    bool finishAfter(bool producerDelivered)
    {
        if (!complete_ && !failed_ && producerDelivered && putSilence())
            finish();
        return complete_;
    }

private:
    // The leading silence goes out before the first audio (and only once).
    bool putSilence()
    {
        static constexpr std::array<std::byte, 4096> zeros{};
        while (silenceSent_ < silence_ && !failed_) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), silence_ - silenceSent_));
            put(std::span(zeros).first(n));
            silenceSent_ += n;
        }
        return !failed_;
    }

    void take(std::span<const std::byte> bytes)
    {
        put(bytes);
        audioTaken_ += bytes.size();
    }

    void put(std::span<const std::byte> bytes)
    {
        while (!bytes.empty() && !failed_) {
            if (!current_ && !(current_ = PcmBlock::make(BLOCK_DATA))) {
                fail();
                return;
            }
            const std::size_t n = std::min<std::size_t>(bytes.size(), kPcmBlockBytes - fill_);
            std::memcpy(reinterpret_cast<std::byte*>(current_->samples.data()) + fill_, bytes.data(), n);
            fill_ += n;
            bytes = bytes.subspan(n);
            if (fill_ == kPcmBlockBytes)
                hand(std::move(current_));
        }
    }

    // The last block: what is left, then silence, as the track's end.
    void finish()
    {
        if (!current_ && !(current_ = PcmBlock::make(BLOCK_TRACK_END))) {
            fail();
            return;
        }
        current_->kind = BLOCK_TRACK_END;
        hand(std::move(current_));
        if (!failed_)
            complete_ = true;
        stop_.set();
    }

    void hand(std::unique_ptr<PcmBlock> block)
    {
        fill_ = 0;
        if (!waitForRoom(target_, kWaveRoomPoll)) {
            failed_ = true;
            stop_.set();
            return;
        }
        target_.append(std::move(block));
    }

    void fail()
    {
        failed_ = true;
        outOfMemory_ = true;
        stop_.set();
    }

public:
    bool outOfMemory() const { return outOfMemory_; }

private:
    BlockSink& target_;
    base::ManualResetEvent stop_{false};
    std::uint64_t silence_;
    std::uint64_t silenceSent_ = 0;
    std::uint64_t audio_;
    std::uint64_t audioTaken_ = 0;
    std::unique_ptr<PcmBlock> current_;
    std::size_t fill_ = 0;
    bool complete_ = false;
    bool failed_ = false;
    bool outOfMemory_ = false;
};

std::int16_t swapped(std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((bits << 8) | (bits >> 8)));
}

void reportAndStop(BlockSink& sink, const ProducerReports& reports, std::string text)
{
    if (sink.stopEvent().isSet())
        return;
    postBurnError(reports.notifier, std::move(text));
    sink.stopEvent().set();
}

// A raw 44,100 Hz 16-bit stereo file from the segment's start to its end (or
// the end of the file), through the block emitter so that the gain applies.
bool produceRawTrack(const std::filesystem::path& path, const SourceSegment& segment, BlockSink& sink,
                     const ProducerReports& reports, const ProducerOptions& options)
{
    base::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        reportAndStop(sink, reports, reports.texts.format(kTextCantOpenFile, path.c_str()));
        return false;
    }
    BlockEmitter emitter(sink, options.gain, options.roomPoll.value_or(kWaveRoomPoll));
    emitter.init(disc::kSampleRate, 2);
    std::vector<std::int16_t> piece(kPcmBlockSamples);
    std::uint64_t offset = (segment.start * disc::kFrameBytes) + options.startPosition;
    std::uint64_t left = std::uint64_t(segment.frames) * disc::kFrameBytes;
    for (;;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPcmBlockBytes, left));
        const ssize_t got = readAt(file.get(), reinterpret_cast<std::uint8_t*>(piece.data()), want, offset);
        if (got < 0) {
            reportAndStop(sink, reports, reports.texts.format(kTextReadFileError, path.c_str()));
            return false;
        }
        const std::size_t values = static_cast<std::size_t>(got) / 2;
        if (segment.raw == RawSampleOrder::BigEndian)
            for (std::size_t i = 0; i < values; ++i)
                piece[i] = swapped(piece[i]);
        offset += static_cast<std::uint64_t>(got);
        left -= static_cast<std::uint64_t>(got);
        if (static_cast<std::size_t>(got) < kPcmBlockBytes || left == 0)
            return emitter.emitTrackEnd(std::span(piece).first(values));
        if (!emitter.emitData(piece))
            return false;
    }
}

// Keeps the running peak of the first bytes of the stream.
class PeakSink final : public BlockSink {
public:
    PeakSink(base::ManualResetEvent& stop, std::uint64_t byteLength) : stop_(stop), valuesLeft_(byteLength / 2) {}
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<PcmBlock> block) override
    {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(valuesLeft_, block->payload().size()));
        peak.scan(block->payload().first(n));
        valuesLeft_ -= n;
    }
    base::ManualResetEvent& stopEvent() override { return stop_; }
    PeakTracker peak;

private:
    base::ManualResetEvent& stop_;
    std::uint64_t valuesLeft_;
};

} // namespace

std::optional<PeakDecision> scanSegmentPeak(FileType type, const std::filesystem::path& path,
                                            const SourceSegment& segment, std::uint64_t byteLength,
                                            base::ManualResetEvent& stop, const ProducerReports& reports,
                                            const ProducerOptions& options, const NormalizeSettings& settings)
{
    PeakSink sink(stop, byteLength);
    ProducerOptions unscaled = options;
    unscaled.gain = {};
    if (!produceSegment(type, path, segment, sink, reports, unscaled))
        return std::nullopt;
    return decidePeak(sink.peak.smallest, sink.peak.largest, settings);
}

bool produceSegment(FileType type, const std::filesystem::path& path, const SourceSegment& segment,
                    BlockSink& sink, const ProducerReports& reports, const ProducerOptions& options)
{
    SegmentSink segmentSink(sink, segment);
    bool delivered = false;
    if (segment.raw != RawSampleOrder::None) {
        delivered = produceRawTrack(path, segment, segmentSink, reports, options);
    } else {
        ProducerOptions from = options;
        from.startPosition = options.startPosition + segment.start * disc::kFrameBytes;
        delivered = produceTrack(type, path, segmentSink, reports, from);
    }
    if (segmentSink.finishAfter(delivered))
        return true;
    // The producer's own failure (reported by it) or a stop: the burn stops.
    if (!sink.stopEvent().isSet()) {
        if (segmentSink.outOfMemory())
            postBurnError(reports.notifier, reports.texts.text(kTextCantAllocMemory));
        sink.stopEvent().set();
    }
    return false;
}

} // namespace audio
