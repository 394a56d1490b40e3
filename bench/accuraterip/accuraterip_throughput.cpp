// The AccurateRip work of a 74-minute disc (20 tracks, 333,000 blocks), in
// memory: the v1 and v2 checksums of every track (target: at least 1,000 ×
// real time), and the offset search that slides each track's checksum over
// ±3,000 samples and compares every offset with a record (target: under
// 10 s). The audio is a pseudo-random ten-second piece repeated, fed in
// one-second pieces as the extraction feeds it.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "common/bench_mode.h"
#include "import/accuraterip_checksum.h"
#include "import/accuraterip_record.h"
#include "import/offset_scan.h"

namespace {

constexpr int kTracks = 20;
constexpr std::uint32_t kBlockBytes = 2352;
constexpr std::size_t kPieceBytes = 75 * kBlockBytes; // one second

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Feeds `bytes` bytes of the repeated piece to add().
template <typename Add>
void feed(const std::vector<std::uint8_t>& audio, std::uint64_t bytes, Add add)
{
    std::size_t at = 0;
    while (bytes > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kPieceBytes));
        if (at + n > audio.size())
            at = 0;
        add(std::span(audio).subspan(at, n));
        at += n;
        bytes -= n;
    }
}

} // namespace

int main()
{
    // A 74-minute disc; two minutes in a smoke run.
    const int minutes = bench::sized(74, 2);
    const auto kDiscBlocks = static_cast<std::uint32_t>(minutes * 60 * 75);
    std::mt19937 random(1);
    std::vector<std::uint8_t> audio(10 * kPieceBytes);
    for (auto& b : audio)
        b = static_cast<std::uint8_t>(random());
    const std::uint32_t trackBlocks = kDiscBlocks / kTracks;
    const double discSeconds = kDiscBlocks / 75.0;

    auto start = Clock::now();
    std::uint32_t fold = 0;
    for (int t = 0; t < kTracks; ++t) {
        cdimport::AccurateRipSummer summer(std::uint64_t{trackBlocks} * 588, cdimport::trackPlace(t, kTracks));
        feed(audio, std::uint64_t{trackBlocks} * kBlockBytes, [&](std::span<const std::uint8_t> piece) { summer.add(piece); });
        fold ^= summer.result().v1 ^ summer.result().v2;
    }
    const double sumSeconds = seconds(start);
    const double multiple = discSeconds / sumSeconds;
    std::printf("checksums v1+v2, %d minutes      %8.0fx real time (%.2f s; target 1000x: %s)  [%08x]\n", minutes,
                multiple, sumSeconds, multiple >= 1000 ? "met" : "NOT met", fold);

    // A record whose checksums match nothing: every offset is compared.
    cdimport::AccurateRipDisc disc;
    for (int t = 0; t < kTracks; ++t)
        disc.trackStarts.push_back(static_cast<std::uint32_t>(t) * trackBlocks);
    std::vector<cdimport::AccurateRipEntry> entries(1);
    entries[0].tracks.assign(kTracks, {5, 0x12345678, 0});
    start = Clock::now();
    std::vector<std::vector<std::uint32_t>> crcs;
    for (int t = 0; t < kTracks; ++t) {
        cdimport::OffsetScan scan(std::uint64_t{trackBlocks} * 588, cdimport::trackPlace(t, kTracks));
        feed(audio, scan.samplesWanted() * 4, [&](std::span<const std::uint8_t> piece) { scan.add(piece); });
        crcs.push_back(scan.v1ByOffset());
    }
    const auto finding = cdimport::findOffset(crcs, entries, disc);
    const double searchSeconds = seconds(start);
    std::printf("offset search +-3000, %d minutes %8.2f s (target under 10 s: %s)%s\n", minutes, searchSeconds,
                searchSeconds < 10 ? "met" : "NOT met", finding ? "" : "  [no offset matched, as built]");
    return 0;
}
