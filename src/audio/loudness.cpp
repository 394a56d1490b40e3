#include "audio/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "disc/cd_audio.h"

namespace audio {

namespace {

// Takes the producer's blocks into the meter and lets them go: it always
// has room.
class MeasuringSink final : public BlockSink {
public:
    MeasuringSink(LoudnessMeter& meter, base::ManualResetEvent& stop, std::uint64_t byteLength)
        : meter_(meter), stop_(stop), valuesLeft_(byteLength / 2)
    {
    }
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<PcmBlock> block) override
    {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(valuesLeft_, block->payload().size()));
        meter_.add(block->payload().first(n));
        valuesLeft_ -= n;
    }
    base::ManualResetEvent& stopEvent() override { return stop_; }

private:
    LoudnessMeter& meter_;
    base::ManualResetEvent& stop_;
    std::uint64_t valuesLeft_;
};

double decibels(double linear) { return linear > 0 ? 20 * std::log10(linear) : -100.0; }

} // namespace

struct LoudnessMeter::State {
    State() : st(ebur128_init(2, disc::kSampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK)) {}
    ~State()
    {
        if (st)
            ebur128_destroy(&st);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ebur128_state* st;
};

LoudnessMeter::LoudnessMeter() : state_(std::make_unique<State>()) {}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::ok() const { return state_->st != nullptr; }

bool LoudnessMeter::add(std::span<const std::int16_t> samples)
{
    return ok() && ebur128_add_frames_short(state_->st, samples.data(), samples.size() / 2) == EBUR128_SUCCESS;
}

LoudnessMeasure LoudnessMeter::result() const
{
    LoudnessMeasure measure;
    if (!ok())
        return measure;
    double integrated = -HUGE_VAL;
    if (ebur128_loudness_global(state_->st, &integrated) == EBUR128_SUCCESS && std::isfinite(integrated))
        measure.integrated = integrated;
    double peak = 0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double p = 0;
        if (ebur128_true_peak(state_->st, channel, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    measure.truePeak = decibels(peak);
    return measure;
}

double LoudnessMeter::integratedOf(std::span<LoudnessMeter* const> meters)
{
    std::vector<ebur128_state*> states;
    for (LoudnessMeter* meter : meters)
        if (meter && meter->ok())
            states.push_back(meter->state_->st);
    double integrated = -HUGE_VAL;
    if (states.empty() || ebur128_loudness_global_multiple(states.data(), states.size(), &integrated) != EBUR128_SUCCESS ||
        !std::isfinite(integrated))
        return -70.0;
    return integrated;
}

double loudnessGainDb(double integrated, double truePeak, double target)
{
    if (integrated <= -70.0)
        return 0.0;
    return std::min(target - integrated, kTruePeakCeiling - truePeak);
}

bool measureTrack(FileType type, const std::filesystem::path& path, const std::optional<SourceSegment>& segment,
                  std::uint64_t byteLength, LoudnessMeter& meter, base::ManualResetEvent& stop,
                  const ProducerReports& reports, const ProducerOptions& options)
{
    MeasuringSink sink(meter, stop, byteLength);
    ProducerOptions unscaled = options;
    unscaled.gain = {};
    if (segment)
        return produceSegment(type, path, *segment, sink, reports, unscaled);
    return produceTrack(type, path, sink, reports, unscaled);
}

} // namespace audio
