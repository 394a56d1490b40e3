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
// unconsumed one are kept as history, and they start as silence. The time
// register and the windows carry over from one Convert call to the next, so
// the pieces of a stream join exactly: an output is made only once both
// input samples around it have been supplied, so the output between the
// last sample of one piece and the first of the next is made by the next
// call, from those two samples. Flush makes the outputs still due at the end
// of the stream.
class Resampler {
public:
    static constexpr int kWindowSamples = 4096; // IBUFFSIZE
    static constexpr int kHistory = 10;
    static constexpr int kFractionBits = 15;
    static constexpr std::uint32_t kOne = 1u << kFractionBits;
    // The factors the converter accepts.
    static constexpr double kMinFactor = 0.01;
    static constexpr double kMaxFactor = 1000.0;

    static bool canConvert(double factor) { return factor >= kMinFactor && factor <= kMaxFactor; }

    Resampler() = default;

    // factor = output rate / input rate. Clears the windows and the time
    // register; the next Convert call is the first. gain is kept but not used
    // by linear interpolation. False for a factor the converter does not
    // accept or a channel count outside 1..8.
    bool Initialise(double factor, int channels, double gain);

    // Takes interleaved input frames into the windows and writes at most
    // outputFrames interleaved output frames: every output whose two
    // neighbouring input samples have been supplied. Returns when
    // outputFrames are written, or when all the input has been taken and no
    // further output can be made from it. On return inputFrames holds the
    // number of input frames taken. Returns the number of output frames
    // written, or -1 when not initialised or the buffers are too small.
    long Convert(long& inputFrames, long outputFrames, std::span<const std::int16_t> input,
                 std::span<std::int16_t> output);

    // At the end of the stream: writes at most outputFrames of the outputs
    // still due before the end of the input supplied, the last sample
    // standing in for its missing right-hand neighbour. Returns the number of
    // output frames written (0 once everything is out), or -1 as Convert.
    long Flush(long outputFrames, std::span<std::int16_t> output);

    // The time step: trunc(32,768 / factor + 0.5).
    std::uint32_t step() const;
    double factor() const { return factor_; }
    int channels() const { return channels_; }

private:
    bool usable(long outputFrames, std::span<std::int16_t> output) const;
    long readInput(std::span<const std::int16_t> input, long from, long available);
    long produce(std::uint64_t end, long maxOutputs, std::int16_t* out);
    void shiftWindows();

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
