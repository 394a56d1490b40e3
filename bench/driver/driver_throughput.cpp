// Writes a 74-minute audio disc (20 tracks, 333,000 frames) through the
// session-at-once writer and the raw writer (96-byte sub-channel) and prints
// the throughput in multiples of real time (1x = 75 frames per second).
//
//   bench_driver [--no-image]   --no-image: the virtual drive test-writes (records nothing)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/bench_mode.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "device/pass_through_transport.h"
#include "support/scsi_target_port.h"
#include "driver/driver_factory.h"
#include "driver/raw_driver.h"
#include "vdrive/virtual_drive.h"

namespace {

// Allocations made by this process, to see whether a writer allocates per group.
std::atomic<std::size_t> gAllocations{0};

} // namespace

// Replaces the global allocator so that every allocation in the process bumps gAllocations. A
// zero-byte request still asks malloc for one byte, so each successful call returns a distinct
// pointer. A failed malloc throws std::bad_alloc, as operator new must.
void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms free with std::free because the counting operator new takes its memory from
// malloc; the sized form ignores the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kTracks = 20;
// 74 minutes (333,000 frames); one minute in a smoke run.
std::int32_t discFrames()
{
    // 74 × 60 × 75 = 333,000 frames for a measuring run, or 4,500 frames in a smoke run.
    return bench::sized(74 * 60 * 75, 60 * 75);
}
constexpr double kFramesPerSecond = 75.0;

// A recorder that accepts every command; it notes whether the audio reached
// it in the caller's own buffer.
class AcceptingRecorder final : public device::ScsiTransport {
public:
    AcceptingRecorder() : device::ScsiTransport(device::TransportSettings{}, false) {}
    const std::uint8_t* expectedAudio = nullptr;
    std::size_t audioWrites = 0, audioWritesInPlace = 0;

    // Answers only the two queries the drivers read back and counts audio writes; every command,
    // including unknown ones, reports success.
    int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                    std::span<std::uint8_t> dataIn) override
    {
        if (cdb[0] == 0x51 && dataIn.size() >= 34) {  // READ DISC INFORMATION: blank, lead-in 97:26:66
            std::fill(dataIn.begin(), dataIn.end(), std::uint8_t{0});
            dataIn[17] = 97;
            dataIn[18] = 26;
            dataIn[19] = 66;
            dataIn[21] = 79;
            dataIn[22] = 59;
            dataIn[23] = 74;
        } else if (cdb[0] == 0x5A && dataIn.size() >= 60) {  // MODE SENSE: a write parameters page
            std::fill(dataIn.begin(), dataIn.end(), std::uint8_t{0});
            dataIn[1] = 6 + 52;
            dataIn[8] = 0x05;
            dataIn[9] = 50;
        } else if (cdb[0] == 0x2A && expectedAudio && !dataOut.empty()) {
            ++audioWrites;
            if (dataOut.data() == expectedAudio)
                ++audioWritesInPlace;
        }
        return device::kSendGood;
    }
    int Init(int, int) override { return 1; }
    int SelectDevice(int) override { return 1; }
};

// The outcome of one burn. ok stays false, and error says why, when any step failed; the timing
// fields are then left as they were.
struct Run {
    double seconds = 0;           // whole burn, GetSessionInfo to FinishDAO
    double programSeconds = 0;    // the WriteData calls of the program area
    std::size_t groups = 0;
    std::size_t allocationsInProgram = 0;
    bool ok = false;
    std::string error;
};

// Drives one whole disc through the recorder driver in the order it needs: GetSessionInfo,
// StartDAO, the program-area WriteData calls, then FinishDAO once endAddress is set. The first
// failure returns at once with ok false.
Run burn(driver::CDRDriver& drv, AcceptingRecorder* accepting, bool simulate)
{
    Run run;
    base::NullNotifier window;
    base::ManualResetEvent stop;
    // Clears the layout before filling it, so no track data from a previous burn on this driver
    // object remains.
    drv.layout = {};
    drv.flags = {simulate ? 1 : 0, 1, 0, 0};
    drv.settings.simulate = simulate;
    drv.layout.trackCount = kTracks;
    for (int t = 0; t < kTracks; ++t) {
        // Each of the 20 tracks gets discFrames() / 20 frames, which is 16,650 in a measuring run,
        // and a 150-frame pre-gap.
        drv.layout.trackLengths[static_cast<std::size_t>(t)] = discFrames() / kTracks;
        drv.layout.trackPregaps[static_cast<std::size_t>(t)] = 150;
    }
    // One group of 25 frames of 2,352 bytes, filled with a varying pattern and handed to every
    // WriteData call.
    std::vector<std::uint8_t> audio(25 * 2352);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    const auto start = std::chrono::steady_clock::now();
    if (!drv.GetSessionInfo(window, run.error, stop) || !drv.StartDAO(window, run.error, stop))
        return run;
    std::int32_t address = drv.startAddress;
    if (accepting)
        accepting->expectedAudio = audio.data();  // the program area's audio, from here on
    const auto programStart = std::chrono::steady_clock::now();
    // The count is taken after StartDAO, so only allocations made during the program-area writes
    // are attributed to the groups.
    const std::size_t allocationsBefore = gAllocations.load();
    for (int t = 0; t < kTracks; ++t) {
        // 16,650 / 25 gives exactly 666 groups per track. The min only shortens a final group when
        // a track length is not a multiple of 25; a 16,660-frame track would end with a 10-frame
        // group.
        for (std::int32_t w = 0; w < discFrames() / kTracks; w += 25) {
            const std::int32_t n = std::min<std::int32_t>(25, discFrames() / kTracks - w);
            if (!drv.WriteData(address, audio.data(), static_cast<std::size_t>(n) * 2352, stop)) {
                run.error = "WriteData failed at " + std::to_string(address);
                return run;
            }
            address += n;
            ++run.groups;
        }
    }
    run.allocationsInProgram = gAllocations.load() - allocationsBefore;
    run.programSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
    // The address just past the last written frame, which FinishDAO uses to place the lead-out.
    drv.endAddress = address;
    if (!drv.FinishDAO(window, run.error, stop))
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = true;
    return run;
}

void report(const char* what, const Run& run)
{
    if (!run.ok) {
        std::printf("%-44s FAILED: %s\n", what, run.error.c_str());
        return;
    }
    // The multiple of real time is disc seconds over measured seconds. For example, 333,000 / 75 =
    // 4,440 s of audio burned in 2 s is 2,220x.
    const double discSeconds = discFrames() / kFramesPerSecond;
    std::printf("%-44s %7.0fx real time whole burn, %7.0fx program area (%.2f s), %.2f allocations per group\n", what,
                discSeconds / run.seconds, discSeconds / run.programSeconds, run.seconds,
                static_cast<double>(run.allocationsInProgram) / static_cast<double>(run.groups));
}

} // namespace

int main(int argc, char** argv)
{
    // Only the first argument is examined; anything else there is ignored.
    const bool noImage = argc > 1 && std::string(argv[1]) == "--no-image";
    base::TextLookup texts;

    std::printf("%d-minute disc, %d tracks, %d frames\n\n", discFrames() / (60 * 75), kTracks, discFrames());
    std::printf("Drivers alone (a recorder that accepts everything):\n");
    // Setting 1 is the session-at-once writer and setting 2 the raw writer, as the report labels
    // show.
    for (int setting : {1, 2}) {
        AcceptingRecorder recorder;
        auto made = driver::createRecorderDriver(setting, "", &recorder, texts);
        const Run run = burn(*made.driver, &recorder, false);
        report(setting == 1 ? "  session-at-once" : "  raw, 16-byte P-Q", run);
        if (setting == 1)
            std::printf("  program-area writes sent from the caller's buffer: %zu of %zu\n", recorder.audioWritesInPlace,
                        recorder.audioWrites);
    }

    std::printf("\nThrough the pass-through transport to the virtual drive (speed 0, %s):\n",
                noImage ? "test write" : "image recorded");
    // The process id in the folder name keeps concurrent runs from sharing image files.
    const auto folder = std::filesystem::temp_directory_path() / ("sonatrix-bench-driver-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int setting : {1, 2}) {
        vdrive::VirtualDriveConfig config;
        config.name = "bench";
        config.imageFolder = folder;
        config.persistState = false;
        config.medium.kind = vdrive::MediumKind::BlankCdR;
        config.rawBlockTypes = {3};  // 96-byte raw P-W sub-channel
        vdrive::VirtualDrive drive(config);
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/vsr0", drive);
        device::PassThroughTransport transport(device::TransportSettings{}, std::move(port));
        transport.Init(0, 1);
        auto made = driver::createRecorderDriver(setting, "", &transport, texts);
        // No accepting recorder is passed, so in-place writes are not counted here. --no-image
        // turns the burn into a simulated write, which the virtual drive takes as a test write.
        const Run run = burn(*made.driver, nullptr, noImage);
        report(setting == 1 ? "  session-at-once" : "  raw, 96-byte P-W", run);
    }
    // Removes the recorded images whatever the runs' outcomes; the exit status is always 0.
    std::filesystem::remove_all(folder);
    return 0;
}
