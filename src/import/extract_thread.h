#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "driver/pacer.h"
#include "import/audio_run_reader.h"
#include "import/extract_job.h"

// The extraction worker: reads the job's tracks from the reader into WAVE
// files under "TempDir"/DISC#<ID>/ and hands each finished file to the main
// window.
namespace cdimport {

class ExtractThread {
public:
    struct Services {
        const base::TextLookup& texts;
        base::Notifier& progress;                // the progress dialog: 1240, 1242, 1241, 1243
        base::Notifier* mainWindow = nullptr;    // 1239 with an AddRequest for every finished file
        base::Notifier* log = nullptr;           // checksums and the details of failures
        std::shared_ptr<driver::Pacer> clock;    // elapsed times
    };

    // The job, the services and the cancel event must outlive run().
    ExtractThread(const ExtractJob& job, Services services, const base::ManualResetEvent& cancel);

    // Checks the free space, then for each track: posts 1240, creates its
    // file with a 0-size header, warms the reader up (10 blocks before the
    // track, from block 0 near the disc's start), reads it run by run
    // (cancel checked before every run, 1242 after each), rewrites the
    // header with the size, has the file synced and posts 1239 and its CRC32
    // to the log. Ends with 1241 and 0, or with 1243 and −1 on a failure;
    // a cancel ends with −1 and no message. The file being written when a
    // failure or a cancel stops the worker keeps its 0-size header and is not
    // handed on.
    int run();

private:
    enum class Outcome { Done, Failed, Cancelled };

    Outcome extractTrack(AudioRunReader& reader, const ExtractTrack& track, const std::filesystem::path& path);
    bool enoughSpace();
    bool driveReady();
    // Counts the blocks done and posts 1242.
    void progress(std::uint64_t blocks);
    // Posts the error (1243); the outcome Failed.
    Outcome fail(const std::string& text);
    void log(const std::string& line, base::LogKind kind);

    const ExtractJob& job_;
    Services services_;
    const base::ManualResetEvent& cancel_;
    std::uint64_t totalBlocks_ = 0;
    std::uint64_t blocksDone_ = 0;
    std::chrono::milliseconds started_{0};
};

} // namespace cdimport
