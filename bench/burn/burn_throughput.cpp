// Whole burns through the engine to the virtual recorder, timed.
//
//   bench_burn [--minutes M] [--skip-52x] [--skip-cli] [--only-cli] [--only-verify]
//
// 1. A layout of MP3 files (M minutes, default 74) burned as a simulation at
//    emulated speed 0, against the time libmpg123 alone needs to decode the
//    same files: the ratio should stay at or below 1.15. Then the same as a
//    real write to an image.
// 2. A WAVE layout of the same length as a simulation: at least 1,000 times
//    real time.
// 3. The MP3 layout at an emulated 52x with underrun protection off: it must
//    burn without an underrun; the smallest queue depth the writer saw after
//    its first block is printed.
// 4. The peak resident memory of sonatrix-cli burn (simulation): under 80 MB.
// 5. The WAVE layout written to an image at speed 0 and verified: reading
//    the disc back and comparing it with the sources decoded again should
//    take at most 2 x the burn's own time (from OK to the end of the closing).
#include <mpg123.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/stopwatch.h"
#include "common/shell_command.h"
#include "audio/mp3_info.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "base/message_queue.h"
#include "device/driver_choice.h"
#include "device/pass_through_transport.h"
#include "support/scsi_target_port.h"
#include "driver/driver_factory.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"
#include "vdrive/virtual_drive.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::secondsSince;

// One source of `seconds` seconds, repeated to fill the layout.
struct Sources {
    // Paths of the layout's tracks, each a link to the same piece.
    std::vector<fs::path> files;
    // The sum of the piece lengths, one per track.
    double audioSeconds = 0;
};

// Makes a piece of 370 s (20 in a smoke run) once, as WAVE and, for ".mp3", encoded from it, then
// links it as many times as the minutes need.
Sources makeSources(const fs::path& dir, const std::string& extension, int minutes)
{
    const int pieceSeconds = bench::sized(370, 20);
    const std::string pieceName = "piece-" + std::to_string(pieceSeconds) + "s";
    const fs::path wav = dir / (pieceName + ".wav");
    if (!fs::exists(wav))
        bench::runCommand("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth " + std::to_string(pieceSeconds)
            + " sine 440 sine 1013 tremolo 3 40 vol 0.6 2>/dev/null");
    fs::path piece = wav;
    if (extension == ".mp3") {
        piece = dir / (pieceName + ".mp3");
        if (!fs::exists(piece))
            bench::runCommand("lame --quiet -b 192 '" + wav.string() + "' '" + piece.string() + "'");
    }
    Sources sources;
    // Rounded up: 74 minutes is 4,440 s, and (4,440 + 369) / 370 = 12 tracks.
    const int count = (minutes * 60 + pieceSeconds - 1) / pieceSeconds;
    for (int i = 0; i < count; ++i) {
        const fs::path link = dir / ("track" + std::to_string(i) + extension);
        // The old link is removed first, so create_symlink does not fail on a link from an earlier
        // run.
        fs::remove(link);
        fs::create_symlink(piece, link);
        sources.files.push_back(link);
        sources.audioSeconds += pieceSeconds;
    }
    return sources;
}

// libmpg123 alone decoding every file of the layout.
double decodeAlone(const Sources& sources)
{
    mpg123_init();
    const auto start = Clock::now();
    std::vector<unsigned char> buffer(1 << 16);
    for (const fs::path& file : sources.files) {
        int err = 0;
        mpg123_handle* mh = mpg123_new(nullptr, &err);
        mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET, 0);
        mpg123_open(mh, file.c_str());
        std::size_t done = 0;
        for (;;) {
            const int ret = mpg123_read(mh, buffer.data(), buffer.size(), &done);
            if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(mh);
        mpg123_delete(mh);
    }
    return secondsSince(start);
}

layout::TrackItem itemFor(const fs::path& path, const base::TextLookup& texts)
{
    // MP3 rows are filled from GetMp3Info directly; every other file goes through inspectFile.
    // Both come out checked.
    if (path.extension() == ".mp3") {
        const audio::Mp3Inspection mp3 = audio::GetMp3Info(path, texts);
        layout::TrackItem item;
        item.path = path.string();
        item.byteLength = mp3.info.byteLength;
        item.stereo = mp3.info.stereo;
        item.sampleRate = mp3.info.sampleRate;
        item.fileType = layout::FileType::Mp3;
        item.initiallyChecked = true;
        return item;
    }
    layout::AddRequest request;
    request.path = path.string();
    layout::TrackItem item = layout::inspectFile(request, texts).item;
    item.initiallyChecked = true;
    return item;
}

struct BurnResult {
    bool ok = false;
    double seconds = 0;
    std::string error;
    // Empty when the queue reports no such depth.
    std::optional<std::size_t> smallestDepth;
    std::optional<std::size_t> smallestDepthOnceFull;
    std::uint64_t imageBytes = 0;
    // Stays 0 when no verify stage became active.
    double verifySeconds = 0;  // from the first "Verifying track" to the end
    std::string verifyText;
};

// Builds a virtual recorder writing images into `images` with no saved state, reached at
// "/dev/vsr0" through a SCSI target port and a pass-through transport. The default driver drives
// it, the layout is loaded, and the burn runs until it ends. If burnNow prepares nothing, the
// result has ok false and an empty error.
BurnResult burnLayout(const Sources& sources, const fs::path& images, bool simulate, int speed, bool normalize,
                      bool verify = false)
{
    const base::TextLookup texts;
    vdrive::VirtualDriveConfig config;
    config.name = "bench";
    config.imageFolder = images;
    config.persistState = false;
    config.imageRecorder = true;
    config.speed = speed;
    vdrive::VirtualDrive drive(config);
    auto port = std::make_unique<testsupport::ScsiTargetPort>();
    port->addDrive("/dev/vsr0", drive);
    device::PassThroughTransport transport(device::TransportSettings{}, std::move(port));
    transport.Init(0, 1);
    device::DriverChoice choice;
    std::unique_ptr<driver::CDRDriver> drv = driver::makeDriver(choice, texts);
    drv->setTransport(&transport);

    layout::TrackListModel tracks(texts);
    for (const fs::path& file : sources.files)
        tracks.insertRow(itemFor(file, texts));
    base::ScriptedPrompter prompter({}, base::Answer::Yes);
    burn::BurnSettings settings;
    settings.simulate = simulate;
    settings.burnProof = false;
    settings.burnSpeed = 5; // the maximum: the drive's emulated speed decides
    settings.normalize.normalize = normalize;
    settings.verify = verify;
    burn::BurnNowContext context{tracks, drv.get(), &transport, "Bench", "Sonatrix", settings, texts, prompter, {}};
    auto prepared = burn::burnNow(context);
    BurnResult result;
    if (!prepared)
        return result;
    base::MessageQueue messages;
    burn::Ejector ejector;
    burn::BurnSession session(std::move(*prepared), {texts, prompter, messages, nullptr, ejector});
    // The clock starts at the action press, so preparing the burn and inspecting files are not
    // counted.
    const auto start = Clock::now();
    session.pressAction();
    std::optional<Clock::time_point> verifyStart;
    // Messages are dispatched until the session ends; the verify start is noticed only between
    // dispatches, so it can lag by up to one dispatch.
    while (!session.ended()) {
        messages.dispatch([&](const base::Message& m) { session.handle(m); }, std::chrono::milliseconds(50));
        if (!verifyStart && session.view().stages[burn::kStageVerify] == burn::StageMark::Active)
            verifyStart = Clock::now();
    }
    result.seconds = secondsSince(start);
    if (verifyStart) {
        result.verifySeconds = secondsSince(*verifyStart);
        // The verify time is moved out of `seconds`: a run of 30 s whose verify began at 20 s
        // gives 10 s of verify and 20 s of burn.
        result.seconds -= result.verifySeconds;
    }
    result.verifyText = session.view().verifyText;
    // The workers are waited for before the final state and the queue figures are read.
    session.waitForWorkers();
    result.ok = session.state() == burn::BurnState::Succeeded;
    result.error = session.view().errorText;
    result.smallestDepth = session.job().queue.smallestDepthWhileFeeding();
    result.smallestDepthOnceFull = session.job().queue.smallestDepthOnceFull();
    // The size reported is that of the ".bin" beside the drive's last image.
    const auto image = drive.status().lastImage;
    if (!image.empty())
        result.imageBytes = fs::file_size(fs::path(image).replace_extension(".bin"));
    return result;
}

void report(const char* name, const BurnResult& r, double audioSeconds, std::optional<double> decodeSeconds)
{
    if (!r.ok) {
        std::printf("%-38s FAILED: %s\n", name, r.error.c_str());
        return;
    }
    // Seconds, and audio seconds per second: 4,440 s of audio in 3 s is 1,480 × real time.
    std::printf("%-38s %8.2f s  %8.1f x real time", name, r.seconds, audioSeconds / r.seconds);
    if (decodeSeconds)
        std::printf("  %5.3f x libmpg123 alone", r.seconds / *decodeSeconds);
    if (r.imageBytes)
        std::printf("  (image %.1f MB)", r.imageBytes / 1e6);
    std::printf("\n");
}

// The WAVE layout written to an image and verified: the verify's time
// against the burn's own.
void verifyAfterBurning(const Sources& wave, const fs::path& images)
{
    // A real write (not a simulation) at speed 0, without normalizing, with verify on.
    const BurnResult verified = burnLayout(wave, images, false, 0, false, true);
    report("WAVE write to an image, speed 0", verified, wave.audioSeconds, std::nullopt);
    if (verified.ok)
        std::printf("%-38s %8.2f s  %5.3f x the burn's own time (target <= 2)\n  %s\n", "  verify after it",
                    verified.verifySeconds, verified.verifySeconds / verified.seconds, verified.verifyText.c_str());
    // The images are removed so they do not pile up in the folder.
    for (const auto& entry : fs::directory_iterator(images))
        fs::remove(entry.path());
}

// Peak resident memory of sonatrix-cli burn, in kB.
std::optional<long> cliPeakKb(const fs::path& cli, const fs::path& configDir, const Sources& sources)
{
    fs::create_directories(configDir);
    // At 52x the writer is slower than the decoder, so the block queue runs full.
    std::ofstream(configDir / "vdrive.ini") << "[Bench]\nmedium = cd-r\nimage_recorder = yes\nspeed = 52\nstate = no\n";
    std::ofstream(configDir / "sntx_setting.ini") << "[Misc]\nUseASPIManager=1\n";
    std::vector<std::string> args{cli.string(), "--config-dir", configDir.string(), "burn", "--simulate", "--yes",
                                  "--no-normalize"};
    for (std::size_t i = 0; i < sources.files.size() && i < 3; ++i)
        args.push_back(sources.files[i].string());
    // Flushed before fork() so buffered output is not written twice, once by each process.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        // Reached only if execv fails; 127 makes the parent report nothing.
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // wait4 fills in the child's resource use; ru_maxrss is its peak resident size, in kilobytes
    // on Linux.
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    int minutes = bench::sized(74, 1);
    bool skip52 = false;
    bool skipCli = false;
    bool onlyCli = false;
    bool onlyVerify = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minutes" && i + 1 < argc)
            minutes = std::atoi(argv[++i]);
        else if (a == "--skip-52x")
            skip52 = true;
        else if (a == "--skip-cli")
            skipCli = true;
        else if (a == "--only-cli")
            onlyCli = true;
        else if (a == "--only-verify")
            onlyVerify = true;
    }
    const fs::path dir = fs::temp_directory_path() / "sonatrix-bench-burn";
    fs::create_directories(dir / "images");
    const Sources wave = makeSources(dir, ".wav", minutes);
    // "--only-verify" builds only the WAVE layout and runs just the write-and-verify step.
    if (onlyVerify) {
        std::printf("layout: %zu WAVE tracks, %.0f s of audio\n", wave.files.size(), wave.audioSeconds);
        verifyAfterBurning(wave, dir / "images");
        return 0;
    }
    const Sources mp3 = makeSources(dir, ".mp3", minutes);
    std::printf("layout: %zu MP3 tracks, %.0f s of audio\n", mp3.files.size(), mp3.audioSeconds);
    if (onlyCli)
        skip52 = true;
    // With "--only-cli" nothing is decoded, and 1.0 stands in only to fill the variable, since no
    // report uses it then.
    const double decode = onlyCli ? 1.0 : decodeAlone(mp3);
    if (!onlyCli) {
    std::printf("%-38s %8.2f s  %8.1f x real time\n", "libmpg123 alone", decode, mp3.audioSeconds / decode);
    // Simulation first, then a real write; the images are cleared before the WAVE steps.
    report("MP3 simulation, speed 0", burnLayout(mp3, dir / "images", true, 0, false), mp3.audioSeconds, decode);
    report("MP3 write to an image, speed 0", burnLayout(mp3, dir / "images", false, 0, false), mp3.audioSeconds,
           decode);
    for (const auto& entry : fs::directory_iterator(dir / "images"))
        fs::remove(entry.path());
    report("WAVE simulation, speed 0", burnLayout(wave, dir / "images", true, 0, false), wave.audioSeconds,
           std::nullopt);
    verifyAfterBurning(wave, dir / "images");

    }
    if (!skip52) {
        // A simulation at an emulated 52x, with the queue depths printed when the queue reports
        // them.
        const BurnResult r = burnLayout(mp3, dir / "images", true, 52, false);
        report("MP3 simulation, 52x, no BURN-Proof", r, mp3.audioSeconds, std::nullopt);
        if (r.smallestDepth)
            std::printf("  smallest queue depth after the first block: %zu blocks\n", *r.smallestDepth);
        if (r.smallestDepthOnceFull)
            std::printf("  smallest queue depth once the queue had first filled: %zu blocks\n",
                        *r.smallestDepthOnceFull);
    }
#ifdef SONATRIX_CLI_PATH
    // Present only when the build defines the CLI path; peak kB / 1024 is printed as MB.
    if (!skipCli) {
        const auto peak = cliPeakKb(SONATRIX_CLI_PATH, dir / "cli-config", mp3);
        if (peak)
            std::printf("%-38s %8.1f MB peak resident\n", "sonatrix-cli burn --simulate, 3 MP3s, 52x", *peak / 1024.0);
        else
            std::printf("%-38s FAILED\n", "sonatrix-cli burn --simulate (MP3)");
    }
#endif
    // Always 0; the figures are read from the printed output.
    return 0;
}
