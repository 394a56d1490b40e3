#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_reset_event.h"
#include "base/message_queue.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "base/view_controller.h"
#include "device/import_drive.h"
#include "device/transport_factory.h"
#include "base/pacer.h"
#include "import/cddb_exchange.h"
#include "import/disc_names.h"
#include "import/disc_toc.h"
#include "import/extract_job.h"
#include "import/import_settings.h"
#include "import/match_choice.h"
#include "import/musicbrainz_exchange.h"
#include "import/request_spacing.h"
#include "import/track_rows.h"

namespace cdimport {

// One row of the import list as the dialog shows it.
struct ImportRow {
    std::string number; // "%02d"
    std::string title;  // "Track %02d" until a name is known
    std::string length; // "%02d:%02d"
    bool checked = false;

    friend bool operator==(const ImportRow&, const ImportRow&) = default;
};

// What the "Import Audio CD Tracks" dialog shows.
struct ImportView {
    std::string caption;               // 230, or 229 with the disc's name
    std::vector<std::string> devices;  // the device box: vendor, product, "(h:t:l)"
    int device = -1;                   // the selected device; −1 without any
    std::vector<ImportRow> rows;
    int firstSelected = -1;            // the row to select after a load; −1 without rows
    std::string status;                // 265, 246, 4078, "Reading the disc…", or a lookup's progress
    bool commandsEnabled = true;       // command buttons and track list: off while a lookup, an extraction or a drive command runs
    bool driveBusy = false;            // a drive command the user started runs (the busy cursor)
    bool secure = false;               // "SecureRip"
    bool accurateRip = false;          // verify the rip with AccurateRip
    bool flac = false;                 // FLAC files ("ExtractFormat")
};

// Runs the "Extracting Audio Track" window for a job and returns when it has
// closed (the dialog runs it modally; the command line and tests drive the
// extraction controller themselves).
class ExtractionRunner {
public:
    virtual ~ExtractionRunner() = default;
    virtual void runExtraction(ExtractJob job) = 0;
};

// The rules of the "Import Audio CD Tracks" dialog: its own reader
// transport, the disc's table of contents and track rows, the names from
// Cdplayer.ini, the disc's CD-TEXT, CDDB and MusicBrainz, playing, ejecting,
// reloading when the medium changes, and the start of an extraction. The
// lookups run on the controller's worker threads and report to workerMessages,
// which the front end hands to handle() on its thread.
//
// Idle → lookup running (commands disabled) → [Inexact Match choice] →
// lookup running → idle; every ending (error, no match, a cancelled choice,
// names found) enables the commands again. Close cancels a running lookup and
// closes the window once its thread has ended.
//
// No drive command runs on the front end's thread: opening, loading the
// disc, the medium poll, Play, Stop, Eject and the stop before an extraction
// each run as one drive job on a worker thread (one at a time), which hands
// its outcome back through workerMessages. Meanwhile the commands are
// disabled and the view says the drive is busy ("Reading the disc…" while the
// disc is read); a command pressed during a medium poll runs after it. The
// transport's set-up messages are held and shown when the job has ended.
class ImportController final : public base::ViewController<ImportView> {
public:
    struct Services {
        const base::TextLookup& texts;
        base::Prompter& prompter;
        base::Notifier& workerMessages;
        MatchChooser& chooser;
        RequestSpacing& musicBrainzSpacing; // one for the program's life
        device::PromptingTransportMaker makeTransport;
        // Polls while a reader spins a disc up before its table of contents
        // is read (on the drive job's worker, "waiting for the drive" shown).
        std::shared_ptr<base::Pacer> clock = base::makeSystemPacer();
    };

    ImportController(ImportSettings settings, Services services);
    // Cancels running lookups and waits for their threads.
    ~ImportController() override;

    // Opening: the reader transport on "nCDReader" (message 143 when it
    // cannot be made: the dialog stays empty), the device box, the disc.
    void open();
    // The device box: stores the choice, initialises the transport on it
    // and, when that works, loads the disc.
    void selectReader(int index);
    // Load disc (also "Load CD tracks again").
    void loadDisc();
    void setChecked(int row, bool checked);
    void setSecure(bool secure);
    void setAccurateRip(bool verify);
    void setFlac(bool flac);
    // Play CD Track for the rows (the selection, or a double-clicked row).
    void play(const std::vector<int>& rows);
    void stopPlaying();
    void eject();
    // "Query CDDB Online" and "Query MusicBrainz".
    void queryCddb();
    void queryMusicBrainz();
    // "Extract CD Track": 264 without rows, 220 without a checked row,
    // otherwise stops playback and hands the job to the runner.
    void extract(ExtractionRunner& runner);
    // The medium poll (every 2 s while the window is open): reloads when the
    // reader's TEST UNIT READY answer changed or it reports a medium change.
    // Nothing is sent while a lookup or an extraction runs.
    void pollMedium();
    // Close, the close box and Escape.
    void pressClose();
    void handle(const base::Message& message);
    // The texts again after a language switch.
    void retranslate();

    const ImportSettings& settings() const { return settings_; }
    device::ScsiTransport* transport() const { return drive_.transport.get(); }
    const std::optional<DiscToc>& toc() const { return toc_; }
    std::uint32_t cdPlayerId() const { return cdPlayerId_; }
    // The names as the rows show them, and what each local source gave.
    const DiscNames& names() const { return names_; }
    const DiscNames& cdPlayerNames() const { return cdPlayerNames_; }
    const DiscNames& cdTextNames() const { return cdTextNames_; }
    bool lookupRunning() const { return lookup_ != Lookup::None; }
    // A drive job runs (the command line and tests hand messages to handle()
    // until it has ended).
    bool driveBusy() const { return driveJob_ != DriveJob::None; }

private:
    enum class Lookup { None, CddbQuery, CddbRead, MusicBrainz };
    enum class Medium { Ready, NotReady };
    enum class DriveJob { None, Open, SelectReader, Load, Poll, Play, Stop, Eject, StopForExtraction };
    struct DriveOutcome;
    using DriveWork = std::function<void(DriveOutcome&)>;

    void clearDisc();
    void showNames(const std::string& discTitle);
    void rebuildRows();
    void refreshStatus();
    void refreshCommands();
    // 264 when the list is empty.
    bool requireRows();
    void info(int textId);
    // The reader's state; a reported medium change counts as a change.
    static Medium mediumState(device::ScsiTransport& transport, bool& changed);
    // Reads the medium state, the table of contents and the CD-TEXT (worker thread).
    // What a drive job needs to wait for a spinning-up reader off the GUI thread.
    struct SpinUpWait {
        std::shared_ptr<base::Pacer> clock;
        const base::ManualResetEvent* cancel;
        base::Notifier* messages;
    };
    SpinUpWait spinUpWait();
    static void readDisc(device::ScsiTransport& transport, const SpinUpWait& wait, DriveOutcome& outcome);

    // Runs work on a worker thread; false (and nothing started) while another
    // job runs: a command that arrives during a medium poll is run after it.
    bool startDriveJob(DriveJob job, DriveWork work, std::function<void()> retry = {});
    void driveJobDone(DriveOutcome& outcome);
    // Takes what readDisc found: rows, names, caption and status.
    void showDisc(const DriveOutcome& outcome);
    void showHeldQuestions();
    void runExtraction();

    void startCddb(CddbCommandKind kind, std::string command);
    void startMusicBrainz(MusicBrainzRequest request);
    void endLookup();
    void queryFinished(const CddbQueryResult& result);
    void readFinished(const CddbReadResult& result);
    void musicBrainzFinished(const MusicBrainzResult& result);
    void readMatch(const CddbMatch& match);
    // Takes the names a lookup found: rows, disc artist and album, caption,
    // and Cdplayer.ini when it is used.
    void applyLookupNames(const DiscNames& found, const std::string& discTitle);
    void lookupError(const std::string& text);

    ImportSettings settings_;
    Services services_;
    base::ManualResetEvent stop_;
    // The transport's set-up messages, asked on a worker thread and shown
    // afterwards; before the drive, whose transport keeps a reference.
    base::ScriptedPrompter heldQuestions_{{}, base::Answer::Ok};
    std::size_t questionsShown_ = 0;
    device::ImportDrive drive_;
    std::optional<DiscToc> toc_;
    std::vector<TrackRow> rows_;
    std::vector<bool> checked_;
    std::uint32_t cdPlayerId_ = 0;
    DiscNames cdPlayerNames_;
    DiscNames cdTextNames_;
    DiscNames names_;
    std::string discTitle_; // the caption's name; empty: the plain caption
    Medium medium_ = Medium::NotReady;
    Lookup lookup_ = Lookup::None;
    bool extracting_ = false;
    DriveJob driveJob_ = DriveJob::None;
    std::vector<std::function<void()>> afterDrive_; // commands pressed during a medium poll
    std::optional<ExtractJob> pendingExtraction_;
    ExtractionRunner* extractionRunner_ = nullptr;
    std::shared_ptr<CddbExchange> cddb_;
    std::shared_ptr<MusicBrainzExchange> musicBrainz_;
};

// Hands the queue's messages to the controller until its drive job has
// ended: the command line and tests, which run no event loop.
void waitForDriveJob(ImportController& controller, base::MessageQueue& messages);

} // namespace cdimport
