// Extracts a 74-minute audio disc (20 tracks, 333,000 blocks) from the
// virtual drive at emulated speed 0, through the pass-through transport,
// into WAVE files, once plainly and once in secure mode, and prints the
// throughput as a multiple of real time (1x = 75 blocks per second) and the
// peak resident memory after a one-minute disc and after the whole disc; then
// secure mode once more from a drive with a 4 MB read cache, read past it.
// Every file is synced before it counts as written, so on a disk the figures
// follow the disk's write speed; a folder on tmpfs shows the reading alone.
//
//   bench_import [FOLDER]   FOLDER: where the image and the files go (default: a new temporary folder)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/bench_mode.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "device/pass_through_transport.h"
#include "base/pacer.h"
#include "import/extract_thread.h"
#include "support/scsi_target_port.h"
#include "vdrive/virtual_drive.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTracks = 20;
// 74 minutes (333,000 blocks); two minutes in a smoke run.
std::uint32_t discBlocks()
{
    return bench::sized(74u, 2u) * 60 * 75;
}
constexpr double kBlocksPerSecond = 75.0;

long peakRssKb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string msf(std::uint32_t lba)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", lba / 4500, lba / 75 % 60, lba % 75);
    return text;
}

// A pressed disc of `blocks` blocks in kTracks tracks; the binary file is
// sparse (its audio reads as silence).
fs::path writeDisc(const fs::path& folder, std::uint32_t blocks)
{
    const fs::path cue = folder / "disc.cue";
    std::ofstream out(cue);
    out << "FILE \"disc.bin\" BINARY\n";
    for (int t = 0; t < kTracks; ++t)
        out << "  TRACK " << (t < 9 ? "0" : "") << t + 1 << " AUDIO\n    INDEX 01 " << msf(blocks / kTracks * t) << "\n";
    std::ofstream(folder / "disc.bin", std::ios::binary).close();
    fs::resize_file(folder / "disc.bin", std::uintmax_t{blocks} * 2352);
    return cue;
}

struct Run {
    double seconds = 0;
    bool ok = false;
};

Run extract(device::ScsiTransport& transport, std::uint32_t blocks, bool secure, const fs::path& tempDir,
            int cacheKilobytes = 0)
{
    cdimport::ExtractJob job;
    for (int t = 0; t < kTracks; ++t) {
        const std::uint32_t start = blocks / kTracks * static_cast<std::uint32_t>(t);
        const std::uint32_t end = t + 1 < kTracks ? start + blocks / kTracks : blocks;
        job.tracks.push_back({t, start, end, "Track " + std::to_string(t + 1), "Bench", "Disc"});
    }
    job.transport = &transport;
    job.discId = 0x1234;
    job.tempDir = tempDir.string() + "/";
    job.secure = secure;
    job.cacheKilobytes = cacheKilobytes;
    base::TextLookup texts;
    base::NullNotifier quiet;
    base::ManualResetEvent cancel;
    const auto start = std::chrono::steady_clock::now();
    cdimport::ExtractThread thread(job, {texts, quiet, &quiet, &quiet, base::makeSystemPacer()}, cancel);
    Run run;
    run.ok = thread.run() == 0;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(tempDir);
    return run;
}

// target 0: none (a run for the memory baseline).
void report(const char* what, std::uint32_t blocks, const Run& run, double target)
{
    if (!run.ok) {
        std::printf("%-36s FAILED\n", what);
        return;
    }
    const double multiple = blocks / kBlocksPerSecond / run.seconds;
    std::printf("%-36s %7.0fx real time (%.2f s", what, multiple, run.seconds);
    if (target > 0)
        std::printf("; target %.0fx: %s", target, multiple >= target ? "met" : "NOT met");
    std::printf("), peak RSS %ld kB\n", peakRssKb());
}

} // namespace

int main(int argc, char** argv)
{
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("bench_import." + std::to_string(::getpid()));
    fs::create_directories(folder);

    vdrive::VirtualDriveConfig config;
    config.name = "Bench Reader";
    config.writer = false;
    config.persistState = false;
    config.imageFolder = folder / "images";
    config.medium.kind = vdrive::MediumKind::PressedDisc;
    config.medium.image = writeDisc(folder, discBlocks());
    vdrive::VirtualDrive drive(config);
    auto port = std::make_unique<testsupport::ScsiTargetPort>();
    port->addDrive("/dev/sr0", drive);
    device::PassThroughTransport transport(device::TransportSettings{}, std::move(port));
    if (!transport.Init(0, 0) || !transport.OpenDevice()) {
        std::printf("the virtual reader did not answer\n");
        return 1;
    }

    const std::uint32_t oneMinute = 60 * 75;
    report("1-minute disc, plain", oneMinute, extract(transport, oneMinute, false, folder / "out"), 0);
    const long afterShort = peakRssKb();
    report("74-minute disc, plain", discBlocks(), extract(transport, discBlocks(), false, folder / "out"), 300);
    report("74-minute disc, secure", discBlocks(), extract(transport, discBlocks(), true, folder / "out"), 150);

    // A drive with a 4 MB read cache, read cache-proof.
    config.name = "Bench Cached Reader";
    config.readCacheKb = 4096;
    vdrive::VirtualDrive cachedDrive(config);
    auto cachedPort = std::make_unique<testsupport::ScsiTargetPort>();
    cachedPort->addDrive("/dev/sr0", cachedDrive);
    device::PassThroughTransport cached(device::TransportSettings{}, std::move(cachedPort));
    if (!cached.Init(0, 0) || !cached.OpenDevice()) {
        std::printf("the cached virtual reader did not answer\n");
        return 1;
    }
    report("74-minute disc, secure, cache 4 MB", discBlocks(), extract(cached, discBlocks(), true, folder / "out", 4096), 150);
    std::printf("peak RSS growth from 1 to 74 minutes: %ld kB\n", peakRssKb() - afterShort);
    if (argc <= 1)
        fs::remove_all(folder);
    return 0;
}
