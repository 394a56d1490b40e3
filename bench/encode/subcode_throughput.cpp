// Encodes the sub-channel of a whole 74-minute disc (lead-in, program area and
// lead-out) the way the raw writer does, 25 blocks per call, and prints the
// blocks per second against what a 52x recorder consumes (52 x 75 = 3,900
// blocks/s). The target is at least 100 times that rate on one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/bench_mode.h"
#include "disc/cd_audio.h"
#include "encode/cue_sheet.h"
#include "encode/pq_channel_encoder.h"
#include "encode/pq_subcode16.h"
#include "encode/pw_subcode96.h"

namespace {

constexpr double kRecorderBlocksPerSecond = 52.0 * 75.0;
constexpr double kRequiredRatio = 100.0;
constexpr std::int32_t kLeadOutBlocks = 6750;
const disc::Msf kLeadInStart(97, 26, 66);

struct Result {
    std::int64_t blocks = 0;
    double seconds = 0;
};

Result encodeDisc(const encode::SubcodeFrame& prototype, const encode::RawCueSheet& sheet, std::int32_t programBlocks)
{
    encode::PQChannelEncoder encoder;
    if (encoder.setCueSheet(prototype, 0x00, sheet.entries(), kLeadInStart) != 0) {
        std::fprintf(stderr, "set-up failed: %s\n", encoder.diagnostic().c_str());
        return {};
    }
    const std::vector<std::uint8_t> audio(25 * disc::kFrameBytes, 0);
    std::vector<std::uint8_t> out(25 * encoder.blockSize());
    const std::int32_t first = kLeadInStart.lba() - 450150;
    const std::int32_t end = programBlocks + kLeadOutBlocks;
    volatile unsigned sink = 0; // keeps the output observable
    const auto started = std::chrono::steady_clock::now();
    for (std::int32_t a = first; a < end; a += 25) {
        const auto n = static_cast<std::size_t>(std::min(25, end - a));
        encoder.encode(a, audio, n, out);
        sink = sink + out[disc::kFrameBytes + 10];
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    return {end - first, elapsed.count()};
}

// Returns false when the encoder refused the disc; `fastEnough` collects the targets.
bool report(const char* form, const encode::SubcodeFrame& prototype, const encode::RawCueSheet& sheet,
            std::int32_t programBlocks, bool& fastEnough)
{
    Result best;
    for (int run = 0; run < bench::sized(5, 1); ++run) {
        Result r = encodeDisc(prototype, sheet, programBlocks);
        if (r.blocks == 0)
            return false;
        if (best.blocks == 0 || r.seconds < best.seconds)
            best = r;
    }
    const double rate = static_cast<double>(best.blocks) / best.seconds;
    const double ratio = rate / kRecorderBlocksPerSecond;
    std::printf("%-8s %lld blocks in %.3f s: %.0f blocks/s, %.1f x a 52x recorder (%s)\n", form,
                static_cast<long long>(best.blocks), best.seconds, rate, ratio,
                ratio >= kRequiredRatio ? "ok" : "TOO SLOW");
    fastEnough = fastEnough && ratio >= kRequiredRatio;
    return true;
}

} // namespace

int main()
{
    // 74 minutes (two in a smoke run) in 18 tracks with the 2-second pre-gaps
    // the burn session declares.
    const std::int32_t programBlocks = bench::sized(74, 2) * 60 * 75;
    std::vector<encode::RawCueTrack> tracks(18, encode::RawCueTrack{programBlocks / 18, 150});
    tracks.back().frames += programBlocks - 18 * (programBlocks / 18);
    const auto sheet = encode::buildRawCueSheet(tracks);

    bool fastEnough = true;
    if (!report("96-byte", encode::PwSubcode96(), sheet, programBlocks, fastEnough)
        || !report("16-byte", encode::PqSubcode16(), sheet, programBlocks, fastEnough))
        return 1;
    std::printf("required: %.0f blocks/s (%.0f x %.0f)\n", kRequiredRatio * kRecorderBlocksPerSecond, kRequiredRatio,
                kRecorderBlocksPerSecond);
    return bench::verdictStatus(fastEnough);
}
