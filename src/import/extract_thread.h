#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "base/pacer.h"
#include "import/accuraterip_disc.h"
#include "import/extract_job.h"
#include "import/rip_report.h"
#include "import/verified_block_reader.h"

// The extraction worker: reads the job's tracks from the reader into WAVE or
// FLAC files under "TempDir"/DISC#<ID>/, verifies them with AccurateRip and
// hands each finished file to the main window.
namespace cdimport {

// How the rip's verification ended (kMsgRipVerified).
struct RipSummary {
    bool verified = false;  // AccurateRip was asked and answered
    int accurate = 0;
    int mismatched = 0;
    int notInDatabase = 0;
    std::string problem;    // the lookup's failure, when it failed
};

class ExtractThread {
public:
    struct Services {
        const base::TextLookup& texts;
        base::Notifier& progress;                // the progress dialog: 1240, 1242, 4199, 1241, 1243
        base::Notifier* mainWindow = nullptr;    // 1239 with an AddRequest for every finished file
        base::Notifier* log = nullptr;           // checksums, verdicts and the details of failures
        std::shared_ptr<base::Pacer> clock;    // elapsed times
    };

    // The job, the services and the cancel event must outlive run().
    ExtractThread(const ExtractJob& job, Services services, const base::ManualResetEvent& cancel);

    // Checks the free space, then for each track: posts 1240, writes its
    // samples (read offset corrected, cache-proof in secure mode) to
    // NAME.part (cancel checked before every read, 1242 after each batch),
    // syncs it, renames it to its final name and posts 1239 and its CRC32 to
    // the log. A failed or cancelled track leaves no file: its .part is
    // removed. Then, when asked, the AccurateRip verdicts (log and 4199) and
    // the .cue and .log beside the files. Ends with 1241 and 0, or with 1243
    // and −1 on a failure; a cancel ends with −1 and no message.
    int run();

private:
    enum class Outcome { Done, Failed, Cancelled };

    Outcome extractTrack(VerifiedBlockReader& reader, const ExtractTrack& track, const std::filesystem::path& path,
                         RipTrackReport& report, bool keepSilence = true);
    Outcome readTrack(VerifiedBlockReader& reader, const ExtractTrack& track, WaveTrackFile& file,
                      const std::filesystem::path& path, RipTrackReport& report, bool& silent);
    // The audio before track 1's index 1 (a hidden first track), when the
    // job takes track 1 and the disc has some: extracted as track 00 and kept
    // only when it is not silence.
    std::optional<ExtractTrack> hiddenTrack() const;
    bool enoughSpace();
    void verify(std::vector<RipTrackReport>& reports, RipReport& rip);
    void writeReport(const std::filesystem::path& folder, RipReport& rip, bool succeeded);
    std::unique_ptr<WaveTrackFile> openFile(const std::filesystem::path& part, const ExtractTrack& track,
                                            std::string& error) const;
    bool driveReady();
    // Counts the blocks done and posts 1242.
    void progress(std::uint64_t blocks);
    // Posts the error (1243); the outcome Failed.
    Outcome fail(const std::string& text);
    void log(const std::string& line, base::LogKind kind);

    const ExtractJob& job_;
    Services services_;
    const base::ManualResetEvent& cancel_;
    std::optional<AccurateRipDisc> disc_;
    std::uint64_t totalBlocks_ = 0;
    std::uint64_t blocksDone_ = 0;
    std::chrono::milliseconds started_{0};
    std::string failure_; // the first failure's text, for the .log
};

} // namespace cdimport
