#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace audio {

// Sample-rate converter for 16-bit PCM: linear interpolation between
// neighbouring input samples in fixed point, each channel on its own.
//
// The time register holds the position of the next output sample on the
// input time axis in input samples with 15 fractional bits. Each channel has
// an input window of 4,096 samples; the 10 samples in front of the next
// unconsumed one are kept as interpolation history, and they start as
// silence. The time register and the windows carry over from one Convert
// call to the next, so one-second pieces of a stream join without a gap:
// input that a call did not consume stays in the window and is used by the
// next call before that call's own input. An interpolation that reaches past
// the input supplied so far uses the last sample supplied.
class Resampler {
public:
    static constexpr int kWindowSamples = 4096; // IBUFFSIZE
    static constexpr int kHistory = 10;
    static constexpr int kFractionBits = 15;
    static constexpr std::uint32_t kOne = 1u << kFractionBits;

    Resampler() = default;

    // factor = output rate / input rate. Clears the windows and the time
    // register; the next Convert call is the first. gain is kept but not used
    // by linear interpolation. False for a factor or channel count that
    // cannot work (factor outside 0.01 … 1,000, channels not 1..8).
    bool Initialise(double factor, int channels, double gain);

    // Converts interleaved input frames into at most outputFrames interleaved
    // output frames; the pass loop is driven by the output count, so every
    // call with input produces exactly outputFrames frames. On return
    // inputFrames holds the number of input frames taken over. Returns the
    // number of output frames produced (0 without input), or -1 when not
    // initialised or the buffers are too small.
    long Convert(long& inputFrames, long outputFrames, std::span<const std::int16_t> input,
                 std::span<std::int16_t> output);

    // The time step: trunc(32,768 / factor + 0.5).
    std::uint32_t step() const;
    double factor() const { return factor_; }
    int channels() const { return channels_; }

private:
    long passLimit() const;
    void readInput(std::span<const std::int16_t> input, long from, long count);
    void holdTail();
    void interpolate(long outputs, std::int16_t* out);
    void shiftWindows(long consumed);

    double factor_ = 1.0;
    int channels_ = 0;
    double gain_ = 1.0;
    bool firstCall_ = true;
    std::uint32_t time_ = 0;
    std::uint32_t step_ = kOne;
    int fill_ = kHistory; // valid frames in the window, history included
    // The channels' input windows, kept interleaved as the input comes: frame
    // i of channel c is window_[i × channels + c].
    std::vector<std::int16_t> window_;
};

} // namespace audio
