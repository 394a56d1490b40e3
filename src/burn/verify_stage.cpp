#include "burn/verify_stage.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audio/block_sink.h"
#include "audio/pcm_block.h"
#include "audio/producers.h"
#include "base/progress.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"
#include "burn/decode_dispatch_thread.h"
#include "burn/disc_sample_reader.h"
#include "burn/verify_compare.h"
#include "driver/cdr_driver.h"

namespace burn {

namespace {

constexpr std::int64_t kSamplesPerFrame = 588;
// Progress goes out every this many seconds of audio compared.
constexpr int kBlocksPerProgress = 4;
// The speed factor of SET CD SPEED that asks for the drive's maximum.
constexpr int kMaximumSpeed = 0;

// Takes a producer's blocks one by one as samples of a track and hands them
// to a consumer, which says whether it wants more. The producer stops when
// the consumer has had enough or the burn is stopped.
class TrackFeed final : public audio::BlockSink {
public:
    using Consumer = std::function<bool(std::span<const std::int16_t>)>;

    TrackFeed(const base::ManualResetEvent& burnStop, Consumer consumer)
        : burnStop_(burnStop), consumer_(std::move(consumer))
    {
    }

    bool hasRoom() override
    {
        if (burnStop_.isSet())
            halt_.set();
        return true;
    }
    void append(std::unique_ptr<audio::PcmBlock> block) override
    {
        if (halt_.isSet() || burnStop_.isSet())
            return;
        if (!consumer_(block->payload())) {
            satisfied_ = true;
            halt_.set();
        }
    }
    base::ManualResetEvent& stopEvent() override { return halt_; }

    // The consumer stopped the producer (it has all it wants).
    bool satisfied() const { return satisfied_; }

private:
    const base::ManualResetEvent& burnStop_;
    Consumer consumer_;
    base::ManualResetEvent halt_;
    bool satisfied_ = false;
};

std::string withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class DiscVerifier {
public:
    DiscVerifier(BurnJob& job, driver::CDRDriver& driver, std::int32_t firstLba, std::int32_t leadOutLba)
        : job_(job), driver_(driver), leadOutLba_(leadOutLba)
    {
        std::int64_t start = static_cast<std::int64_t>(firstLba) * kSamplesPerFrame;
        for (const BurnJobTrack& track : job.tracks) {
            trackStarts_.push_back(start);
            start += trackSamples(track);
        }
        totalSamples_ = start - static_cast<std::int64_t>(firstLba) * kSamplesPerFrame;
    }

    VerifyResult run()
    {
        if (!driver_.transport())
            return fail(job_.texts.format(kTextVerifyReadError, 1, ""));
        base::postLog(job_.notifier(), job_.texts.text(kTextVerifyStarted), base::LogKind::Information);
        driver_.SetSpeed(kMaximumSpeed); // a drive that keeps its own read speed still reads
        announceTrack(0);
        const std::optional<VerifyResult> searched = searchOffset();
        if (searched)
            return *searched;
        DiscSampleReader reader(*driver_.transport(), leadOutLba_);
        for (std::size_t t = 0; t < job_.tracks.size(); ++t) {
            if (const std::optional<VerifyResult> ended = compareTrack(t, reader))
                return *ended;
        }
        base::postProgress(job_.notifier(), kMsgVerifyProgress, 1, 1);
        const std::string outcome =
            job_.texts.format(kTextVerified, static_cast<int>(job_.tracks.size()), offset_);
        base::postLog(job_.notifier(), outcome, base::LogKind::Information);
        base::Message m;
        m.id = kMsgVerified;
        m.text = outcome;
        job_.notifier().post(std::move(m));
        return VerifyResult::Verified;
    }

private:
    static std::int64_t trackSamples(const BurnJobTrack& track)
    {
        return static_cast<std::int64_t>(track.frames()) * kSamplesPerFrame;
    }

    void announceTrack(std::size_t index)
    {
        base::Message m;
        m.id = kMsgVerifyTrack;
        m.wParam = static_cast<std::int64_t>(index) + 1;
        job_.notifier().post(std::move(m));
    }

    VerifyResult fail(std::string text)
    {
        if (job_.stopEvent.isSet())
            return VerifyResult::Stopped;
        job_.stopEvent.set();
        audio::postBurnError(job_.notifier(), std::move(text));
        return VerifyResult::Failed;
    }

    VerifyResult readFailed(std::size_t track, const DiscSampleReader& reader)
    {
        return fail(job_.texts.format(kTextVerifyReadError, static_cast<int>(track) + 1,
                                      withoutLineEnd(driver::senseLine(reader.sense())).c_str()));
    }

    // Runs the producer of a track into the consumer. Nothing when it went
    // as far as the consumer wanted; the end of the verify otherwise (a
    // stopped burn, or a producer that failed and has reported why).
    std::optional<VerifyResult> produce(std::size_t track, const TrackFeed::Consumer& consumer)
    {
        TrackFeed feed(job_.stopEvent, consumer);
        const bool produced = produceJobTrack(job_, job_.tracks[track], feed);
        if (job_.stopEvent.isSet())
            return VerifyResult::Stopped;
        if (produced || feed.satisfied())
            return std::nullopt;
        // The producer has reported its failure; the burn stops with it.
        job_.stopEvent.set();
        return VerifyResult::Failed;
    }

    // The offset, from the first track whose window has content and matches.
    // Nothing when the comparison may begin.
    std::optional<VerifyResult> searchOffset()
    {
        std::optional<std::size_t> unmatched;
        for (std::size_t t = 0; t < job_.tracks.size(); ++t) {
            const std::int64_t length = trackSamples(job_.tracks[t]);
            const std::int64_t windowStart = offsetWindowStart(length);
            const std::int64_t windowLength = std::min(kOffsetWindowSamples, length);
            std::vector<std::int16_t> window;
            std::int64_t position = 0;
            const auto take = [&](std::span<const std::int16_t> block) {
                const std::int64_t count = static_cast<std::int64_t>(block.size() / 2);
                const std::int64_t from = std::max(position, windowStart);
                const std::int64_t to = std::min(position + count, windowStart + windowLength);
                if (from < to)
                    window.insert(window.end(), block.begin() + (from - position) * 2, block.begin() + (to - position) * 2);
                position += count;
                return position < windowStart + windowLength;
            };
            if (std::optional<VerifyResult> ended = produce(t, take))
                return ended;
            // The write thread filled what the source did not supply with silence.
            window.resize(static_cast<std::size_t>(windowLength) * 2, 0);
            if (!hasContent(window))
                continue;
            const std::int64_t discStart = trackStarts_[t] + windowStart;
            DiscSampleReader reader(*driver_.transport(), leadOutLba_);
            const std::optional<SampleRun> read =
                reader.samples(discStart - kMaxVerifyOffset, discStart + windowLength + kMaxVerifyOffset);
            if (!read)
                return readFailed(t, reader);
            if (const std::optional<int> found = findOffset(SampleRun{discStart, window}, *read)) {
                offset_ = *found;
                return std::nullopt;
            }
            // A damaged window: another track may still show the offset.
            if (!unmatched)
                unmatched = t;
        }
        if (unmatched)
            return fail(job_.texts.format(kTextVerifyNoOffset, static_cast<int>(*unmatched) + 1));
        // Nothing but constant samples: every offset is alike.
        offset_ = 0;
        return std::nullopt;
    }

    std::optional<VerifyResult> compareTrack(std::size_t t, DiscSampleReader& reader)
    {
        if (t > 0)
            announceTrack(t);
        const std::int64_t length = trackSamples(job_.tracks[t]);
        TrackDifferences differences;
        std::int64_t position = 0;
        bool readError = false;
        const auto compareRun = [&](std::span<const std::int16_t> expected) {
            const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(expected.size() / 2),
                                                              length - position);
            const std::int64_t discFirst = trackStarts_[t] + position + offset_;
            // Samples the offset pushed past either end of the disc cannot be read.
            const std::int64_t from = std::max<std::int64_t>(discFirst, 0);
            const std::int64_t to = std::min(discFirst + count, reader.endSample());
            if (from < to) {
                const std::optional<SampleRun> read = reader.samples(from, to);
                if (!read) {
                    readError = true;
                    return false;
                }
                const std::int64_t skip = from - discFirst;
                differences.compare(position + skip,
                                    expected.subspan(static_cast<std::size_t>(skip) * 2, read->samples.size()),
                                    read->samples);
            }
            position += count;
            compared_ += count;
            if (++runs_ % kBlocksPerProgress == 0)
                base::postProgress(job_.notifier(), kMsgVerifyProgress, compared_, totalSamples_);
            return position < length;
        };
        if (length > 0) {
            if (std::optional<VerifyResult> ended = produce(t, compareRun))
                return ended;
        }
        // The write thread filled the rest of the track with silence.
        const std::vector<std::int16_t> silence(static_cast<std::size_t>(audio::kPcmBlockSamples), 0);
        while (!readError && position < length && !job_.stopEvent.isSet())
            compareRun(silence);
        if (job_.stopEvent.isSet())
            return VerifyResult::Stopped;
        if (readError)
            return readFailed(t, reader);
        if (differences.differing() > 0)
            return fail(job_.texts.format(kTextVerifyDifference, static_cast<int>(t) + 1,
                                          trackTimeText(*differences.firstDifference()).c_str(),
                                          static_cast<int>(std::min<std::int64_t>(differences.differing(), INT32_MAX))));
        return std::nullopt;
    }

    BurnJob& job_;
    driver::CDRDriver& driver_;
    std::int32_t leadOutLba_;
    std::vector<std::int64_t> trackStarts_;  // disc sample position of each track's first sample
    std::int64_t totalSamples_ = 0;
    std::int64_t compared_ = 0;
    std::int64_t runs_ = 0;
    int offset_ = 0;
};

} // namespace

VerifyResult verifyDisc(BurnJob& job, driver::CDRDriver& driver, std::int32_t firstLba, std::int32_t leadOutLba)
{
    return DiscVerifier(job, driver, firstLba, leadOutLba).run();
}

} // namespace burn
