/*
 * Runs the import window's logic: it holds the disc's table of contents, rows, checked flags and
 * names, and a view model it publishes with changed(). Each drive command runs as a single job on
 * a worker thread. The job fills a DriveOutcome, which is posted back and handled by
 * driveJobDone() on the controller's thread, and only one job runs at a time. A command that meets
 * a running poll is queued in afterDrive_ and retried when the poll ends, and any other collision
 * drops it. CDDB and MusicBrainz lookups run as shared exchange objects on workers and report
 * through messages to handle(). While a lookup, an extraction or a non-poll drive job is under
 * way, the commands are disabled.
 */
#include "import/import_controller.h"

#include <any>
#include <array>
#include <utility>

#include "device/device_entry.h"
#include "disc/cd_audio.h"
#include "import/cd_player_database.h"
#include "import/cd_text_reader.h"
#include "import/cddb_commands.h"
#include "import/client_identity.h"
#include "import/disc_ids.h"
#include "import/drive_ready_wait.h"
#include "import/import_messages.h"
#include "import/musicbrainz_disc_id.h"
#include "import/track_file_names.h"

namespace cdimport {

namespace {

constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;

// "artist / album", or the one that is there.
std::string discTitleOf(const DiscNames& names)
{
    // For example, artist "A" and album "" give "A".
    if (names.artist.empty() || names.album.empty())
        return names.artist + names.album;
    return names.artist + " / " + names.album;
}

} // namespace

ImportController::ImportController(ImportSettings settings, Services services)
    : ViewController(services.workerMessages, stop_), settings_(std::move(settings)), services_(std::move(services))
{
    // The view starts from the settings, with an empty disc and its status.
    view_.secure = settings_.secure;
    view_.accurateRip = settings_.accurateRip;
    view_.flac = settings_.format == TrackFormat::Flac;
    clearDisc();
    refreshStatus();
}

ImportController::~ImportController()
{
    // The lookups are cancelled first, so waiting for the workers does not wait out a network
    // exchange.
    if (cddb_)
        cddb_->cancel();
    if (musicBrainz_)
        musicBrainz_->cancel();
    waitForWorkers();
}

// What one drive job found, handed from its worker thread to handle().
struct ImportController::DriveOutcome {
    // Open: the transport made and initialised on the worker.
    std::unique_ptr<device::ScsiTransport> transport;
    // Whether a transport was made at all, which can be true while the drive is not ready.
    bool transportMade = false;
    // Open and SelectReader: the device box.
    bool ready = false;
    std::vector<std::string> devices;
    int device = -1;
    // Poll and every job that read the disc.
    bool discRead = false;
    Medium medium = Medium::NotReady;
    // The reader reported a unit attention, so a disc may have changed even when the state looks
    // the same.
    bool mediumChanged = false;
    std::optional<DiscToc> toc;
    std::optional<std::vector<std::uint8_t>> cdText;
    bool neverReady = false; // the reader was still spinning up at the limit
};

namespace {

// The device box's texts and selection after an Init.
void listDevices(const device::ScsiTransport& transport, bool ready, std::vector<std::string>& devices, int& device)
{
    devices.clear();
    for (const device::DeviceEntry& entry : transport.devices())
        devices.push_back(device::deviceListText(entry));
    // -1 leaves the box without a selection when the reader is not ready or no entry is current.
    device = ready && transport.currentEntry() ? transport.currentIndex() : -1;
}

} // namespace

void ImportController::open()
{
    // Settings are copied for the worker. The held prompter and the texts are captured by
    // reference and belong to the controller, whose destructor waits for the workers.
    const int useAspiManager = settings_.useAspiManager;
    const int reader = settings_.reader;
    device::PromptingTransportMaker maker = services_.makeTransport;
    base::Prompter& held = heldQuestions_;
    const base::TextLookup& texts = services_.texts;
    startDriveJob(DriveJob::Open, [maker, useAspiManager, reader, &held, &texts, wait = spinUpWait()](
                                      DriveOutcome& outcome) {
        // Without a maker the bound function gives no transport, and the set-up then reports none.
        const device::TransportMaker bound = [&](int aspi) { return maker ? maker(aspi, held) : nullptr; };
        device::ImportDrive drive = device::setUpImportDrive(bound, useAspiManager, reader, held, texts);
        outcome.transportMade = drive.transport != nullptr;
        outcome.ready = drive.ready;
        outcome.devices = drive.deviceList;
        if (drive.transport) {
            outcome.device = drive.ready && drive.transport->currentEntry() ? drive.transport->currentIndex() : -1;
            if (drive.ready)
                readDisc(*drive.transport, wait, outcome);
        }
        // Moved last, after its use above. driveJobDone() adopts the transport only for an Open
        // job.
        outcome.transport = std::move(drive.transport);
    });
}

void ImportController::selectReader(int index)
{
    // The choice is kept even when no job starts, so a later Open uses it.
    settings_.reader = index;
    if (!drive_.transport || lookup_ != Lookup::None || extracting_)
        return;
    device::ScsiTransport* transport = drive_.transport.get();
    startDriveJob(
        DriveJob::SelectReader,
        [transport, index, wait = spinUpWait()](DriveOutcome& outcome) {
            // Init's nonzero result means ready; the list is rebuilt either way.
            outcome.ready = transport->Init(index, 0) != 0;
            listDevices(*transport, outcome.ready, outcome.devices, outcome.device);
            if (outcome.ready)
                readDisc(*transport, wait, outcome);
        },
        [this, index] { selectReader(index); });
}

// Returns false when another job runs. The retry is queued only behind a Poll and is otherwise
// dropped. Poll jobs neither mark the drive busy nor touch the view.
bool ImportController::startDriveJob(DriveJob job, DriveWork work, std::function<void()> retry)
{
    if (driveJob_ != DriveJob::None) {
        if (driveJob_ == DriveJob::Poll && retry)
            afterDrive_.push_back(std::move(retry));
        return false;
    }
    driveJob_ = job;
    if (job != DriveJob::Poll) {
        view_.driveBusy = true;
        if (job == DriveJob::Open || job == DriveJob::SelectReader || job == DriveJob::Load || job == DriveJob::Eject)
            view_.status = services_.texts.text(kTextReadingDisc);
        refreshCommands();
        changed();
    }
    base::Notifier& messages = services_.workerMessages;
    // The outcome is wrapped in a shared_ptr because std::any needs a copyable payload and
    // DriveOutcome holds a unique_ptr.
    workers_.start([work = std::move(work), &messages] {
        auto outcome = std::make_shared<DriveOutcome>();
        work(*outcome);
        base::Message done;
        done.id = kMsgDriveJobDone;
        done.payload = std::move(outcome);
        messages.post(std::move(done));
    });
    return true;
}

void ImportController::showHeldQuestions()
{
    // Questions the worker's prompter held are shown now, on the controller's thread;
    // questionsShown_ makes each one appear once.
    const std::vector<base::ScriptedPrompter::Question> asked = heldQuestions_.asked();
    for (; questionsShown_ < asked.size(); ++questionsShown_) {
        const base::ScriptedPrompter::Question& q = asked[questionsShown_];
        services_.prompter.ask(q.text, q.caption, q.buttons, q.icon);
    }
}

void ImportController::driveJobDone(DriveOutcome& outcome)
{
    const DriveJob job = driveJob_;
    driveJob_ = DriveJob::None;
    view_.driveBusy = false;
    if (job == DriveJob::Open) {
        // The transport is adopted before the closing check, so it is owned by the controller in
        // every case.
        drive_.transport = std::move(outcome.transport);
        drive_.ready = outcome.ready;
        drive_.deviceList = outcome.devices;
    }
    if (closing())
        return;
    showHeldQuestions();
    switch (job) {
    case DriveJob::Open:
    case DriveJob::SelectReader:
        if (job == DriveJob::SelectReader)
            drive_.ready = outcome.ready;
        view_.devices = outcome.devices;
        view_.device = outcome.device;
        showDisc(outcome);
        break;
    case DriveJob::Load:
    case DriveJob::Eject:
        showDisc(outcome);
        break;
    case DriveJob::Poll:
        // Queued commands are dropped when the medium state differs or a unit attention was seen,
        // and the disc is read again instead.
        if (outcome.medium != medium_ || outcome.mediumChanged) {
            afterDrive_.clear(); // the disc changed under them
            loadDisc();
        }
        break;
    case DriveJob::StopForExtraction:
        runExtraction();
        break;
    case DriveJob::Play:
    case DriveJob::Stop:
    case DriveJob::None:
        refreshStatus();
        refreshCommands();
        changed();
        break;
    }
    // Swapped out first, because a command run here can queue into afterDrive_ again.
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterDrive_);
    for (const auto& command : waiting)
        command();
}

ImportController::SpinUpWait ImportController::spinUpWait()
{
    return {services_.clock, &stop_, &services_.workerMessages};
}

void ImportController::readDisc(device::ScsiTransport& transport, const SpinUpWait& wait, DriveOutcome& outcome)
{
    // A disc just loaded spins up first: its table of contents is read once
    // the reader is ready (bounded, and given up when the window closes).
    const DriveWait waited = waitForDrive(transport, *wait.clock, wait.cancel, [&wait] {
        base::Message waiting;
        waiting.id = kMsgDriveWaiting;
        wait.messages->post(std::move(waiting));
    });
    // A time-out does not stop the reading below; showDisc() only reports it.
    outcome.neverReady = waited == DriveWait::TimedOut;
    outcome.discRead = true;
    bool ignored = false;
    // A unit attention seen here is not reported; the disc is read again anyway.
    outcome.medium = mediumState(transport, ignored);
    outcome.toc = readDiscToc(transport);
    // Once per load; a reader that refuses format 5 is simply skipped.
    if (outcome.toc)
        outcome.cdText = readCdTextResponse(transport);
}

void ImportController::clearDisc()
{
    // checked_ is emptied together with the TOC, so rebuildRows() builds no rows that would index
    // it.
    toc_.reset();
    rows_.clear();
    checked_.clear();
    cdPlayerId_ = 0;
    cdPlayerNames_ = {};
    cdTextNames_ = {};
    names_ = {};
    discTitle_.clear();
    view_.firstSelected = -1;
    rebuildRows();
}

void ImportController::loadDisc()
{
    if (lookup_ != Lookup::None || extracting_)
        return;
    // Without a ready drive, the empty outcome shows "no disc" while medium_ stays as it was.
    if (!drive_.transport || !drive_.ready) {
        showDisc(DriveOutcome{});
        return;
    }
    device::ScsiTransport* transport = drive_.transport.get();
    startDriveJob(
        DriveJob::Load, [transport, wait = spinUpWait()](DriveOutcome& outcome) { readDisc(*transport, wait, outcome); },
        [this] { loadDisc(); });
}

void ImportController::showDisc(const DriveOutcome& outcome)
{
    clearDisc();
    // Jobs that did not read the disc, such as an Eject on a reader that was not ready, keep the
    // known medium state.
    if (outcome.discRead)
        medium_ = outcome.medium;
    toc_ = outcome.toc;
    if (toc_) {
        // Every track starts unchecked after a new read.
        checked_.assign(toc_->tracks.size(), false);
        cdPlayerId_ = cdimport::cdPlayerId(*toc_);
        if (settings_.useCdPlayerDatabase)
            cdPlayerNames_ = CdPlayerDatabase(settings_.cdPlayerDatabase).lookup(cdPlayerId_, toc_->trackCount());
        if (outcome.cdText)
            cdTextNames_ = cdimport::cdTextNames(parseCdText(*outcome.cdText), toc_->firstTrack);
        // The names come from the CD player database and CD-Text. The disc title and the row names
        // derive from them.
        names_ = withMissingNamesFrom(cdPlayerNames_, cdTextNames_);
        discTitle_ = discTitleOf(names_);
        rebuildRows();
        view_.firstSelected = 0;
    }
    refreshStatus();
    // Replaces the status that refreshStatus() just set.
    if (outcome.neverReady)
        view_.status = services_.texts.format(kTextDriveNeverReady, static_cast<int>(kDriveReadyLimit.count()));
    refreshCommands();
    changed();
}

void ImportController::rebuildRows()
{
    const base::TextLookup& texts = services_.texts;
    rows_.clear();
    if (toc_) {
        rows_ = trackRows(*toc_, texts);
        nameRows(rows_, names_);
    }
    view_.rows.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        view_.rows.push_back({rows_[i].number, rows_[i].title, rows_[i].length, checked_[i]});
    view_.caption =
        discTitle_.empty() ? texts.text(kTextCaption) : texts.format(kTextCaptionWithName, discTitle_.c_str());
}

void ImportController::refreshStatus()
{
    if (lookup_ != Lookup::None)
        return; // the lookup's progress stays in view
    // Play and Stop jobs leave the status free to update. Other jobs keep "Reading the disc…"
    // until their outcome arrives.
    if (view_.driveBusy && driveJob_ != DriveJob::Play && driveJob_ != DriveJob::Stop
        && driveJob_ != DriveJob::StopForExtraction)
        return; // "Reading the disc…" stays until the disc has been read
    const base::TextLookup& texts = services_.texts;
    if (rows_.empty()) {
        view_.status = texts.text(kTextNoAudioCd);
        return;
    }
    int count = 0;
    std::uint32_t frames = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (checked_[i]) {
            ++count;
            frames += rows_[i].frames;
        }
    }
    if (count == 0) {
        view_.status = texts.text(kTextNoTracksSelected);
        return;
    }
    // Minutes and seconds as the rows show their lengths.
    const std::uint32_t seconds = frames / disc::kFramesPerSecond;
    view_.status = texts.format(kTextTracksSelectedLength, count, static_cast<int>(seconds / 60),
                                static_cast<int>(seconds % 60));
}

void ImportController::refreshCommands()
{
    view_.commandsEnabled = lookup_ == Lookup::None && !extracting_ && !view_.driveBusy;
}

void ImportController::retranslate()
{
    rebuildRows();
    refreshStatus();
    changed();
}

void ImportController::setChecked(int row, bool checked)
{
    // Out-of-range rows and clicks while the commands are disabled are ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= checked_.size() || !view_.commandsEnabled)
        return;
    checked_[static_cast<std::size_t>(row)] = checked;
    view_.rows[static_cast<std::size_t>(row)].checked = checked;
    refreshStatus();
    changed();
}

void ImportController::setSecure(bool secure)
{
    settings_.secure = secure;
    view_.secure = secure;
    changed();
}

void ImportController::setAccurateRip(bool verify)
{
    settings_.accurateRip = verify;
    view_.accurateRip = verify;
    changed();
}

void ImportController::setFlac(bool flac)
{
    settings_.format = flac ? TrackFormat::Flac : TrackFormat::Wave;
    view_.flac = flac;
    changed();
}

void ImportController::info(int textId)
{
    services_.prompter.ask(services_.texts.text(textId), view_.caption, base::Buttons::Ok, base::Icon::Information);
}

bool ImportController::requireRows()
{
    if (!rows_.empty())
        return true;
    info(kTextNoItem);
    return false;
}

void ImportController::play(const std::vector<int>& rows)
{
    if (!drive_.transport || !view_.commandsEnabled)
        return;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    // Rows out of range are skipped, and the remaining ranges are played in the order given.
    for (int row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
            ranges.emplace_back(rows_[static_cast<std::size_t>(row)].startLba, rows_[static_cast<std::size_t>(row)].endLba);
    device::ScsiTransport* transport = drive_.transport.get();
    startDriveJob(
        DriveJob::Play,
        [transport, ranges](DriveOutcome&) {
            for (const auto& [start, end] : ranges)
                transport->PlayAudio(start, end);
        },
        [this, rows] { play(rows); });
}

void ImportController::stopPlaying()
{
    if (!drive_.transport || !view_.commandsEnabled)
        return;
    device::ScsiTransport* transport = drive_.transport.get();
    startDriveJob(
        DriveJob::Stop, [transport](DriveOutcome&) { transport->StopUnit(); }, [this] { stopPlaying(); });
}

void ImportController::eject()
{
    if (!drive_.transport || !view_.commandsEnabled)
        return;
    device::ScsiTransport* transport = drive_.transport.get();
    // After ejecting, the disc is read again only on a ready reader, which shows the empty drive.
    const bool ready = drive_.ready;
    startDriveJob(
        DriveJob::Eject,
        [transport, ready, wait = spinUpWait()](DriveOutcome& outcome) {
            transport->Eject();
            if (ready)
                readDisc(*transport, wait, outcome);
        },
        [this] { eject(); });
}

ImportController::Medium ImportController::mediumState(device::ScsiTransport& transport, bool& changedMedium)
{
    // Six zero bytes form a TEST UNIT READY command.
    static constexpr std::array<std::uint8_t, 6> kTestUnitReady{};
    int result = transport.SendCommand(kTestUnitReady, {}, {});
    if (result == device::kSendCheckCondition) {
        std::array<std::uint8_t, device::kSenseLength> sense{};
        transport.GetSense(sense);
        // The low nibble of byte 2 in fixed-format sense data is the sense key.
        if ((sense[2] & 0x0F) == kSenseKeyUnitAttention) {
            // Reported once: the next answer tells whether a disc is there.
            changedMedium = true;
            result = transport.SendCommand(kTestUnitReady, {}, {});
        }
    }
    return result == device::kSendGood ? Medium::Ready : Medium::NotReady;
}

void ImportController::pollMedium()
{
    // Polls run only when the drive is idle and nothing else works, since any running worker
    // blocks them.
    if (!drive_.transport || !drive_.ready || lookup_ != Lookup::None || extracting_ || workers_.running() || closing()
        || driveJob_ != DriveJob::None)
        return;
    device::ScsiTransport* transport = drive_.transport.get();
    startDriveJob(DriveJob::Poll, [transport](DriveOutcome& outcome) {
        outcome.medium = mediumState(*transport, outcome.mediumChanged);
    });
}

void ImportController::extract(ExtractionRunner& runner)
{
    if (lookup_ != Lookup::None || extracting_ || !requireRows())
        return;
    if (driveJob_ != DriveJob::None) {
        // Captures runner by reference, so the runner must outlive the queued retry.
        if (driveJob_ == DriveJob::Poll)
            afterDrive_.push_back([this, &runner] { extract(runner); });
        return;
    }
    ExtractJob job;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (checked_[i])
            job.tracks.push_back({static_cast<int>(i), rows_[i].startLba, rows_[i].endLba, rows_[i].title,
                                  names_.artist, names_.album});
    if (job.tracks.empty()) {
        info(kTextSelectTrack);
        return;
    }
    // Stored back with exactly one trailing separator, so the settings keep the normalised form.
    settings_.tempDir = withOneTrailingSeparator(settings_.tempDir);
    job.transport = drive_.transport.get();
    job.discId = cdPlayerId_;
    job.tempDir = settings_.tempDir;
    job.replaceString = settings_.replaceString;
    job.secure = settings_.secure;
    job.cacheKilobytes = settings_.readCacheKilobytes;
    job.useC2 = settings_.useC2;
    job.readOffset = settings_.readOffset;
    job.format = settings_.format;
    job.accurateRip = settings_.accurateRip;
    job.accurateRipServer = accurateRipServerOf(settings_);
    job.toc = toc_;
    job.writeReport = true;
    job.existingFiles = settings_.existingFiles;
    if (const device::DeviceEntry* entry = drive_.transport->currentEntry())
        job.context.drive = entry->vendor + " " + entry->product + " " + entry->revision;
    if (toc_)
        if (const auto musicBrainz = musicBrainzDiscId(*toc_))
            job.context.musicBrainzId = musicBrainz->id;

    // Held until the StopForExtraction job ends, when driveJobDone() calls runExtraction().
    pendingExtraction_ = std::move(job);
    extractionRunner_ = &runner;
    // Playback stops first, on the drive's worker like every command.
    device::ScsiTransport* transport = drive_.transport.get();
    startDriveJob(DriveJob::StopForExtraction, [transport](DriveOutcome&) { transport->StopUnit(); });
}

void ImportController::runExtraction()
{
    // Nothing runs when no extraction is pending, for example when it was already taken.
    if (!pendingExtraction_ || !extractionRunner_)
        return;
    ExtractJob job = std::move(*pendingExtraction_);
    pendingExtraction_.reset();
    ExtractionRunner& runner = *extractionRunner_;
    extractionRunner_ = nullptr;
    // extracting_ holds only for the duration of runner.runExtraction(), which keeps the commands
    // disabled meanwhile.
    extracting_ = true;
    refreshCommands();
    changed();
    runner.runExtraction(std::move(job));
    extracting_ = false;
    refreshStatus();
    refreshCommands();
    changed();
}

void ImportController::queryCddb()
{
    if (lookup_ != Lookup::None || extracting_ || view_.driveBusy || !requireRows())
        return;
    lookup_ = Lookup::CddbQuery;
    // requireRows() passed, and rows exist only with a TOC, so *toc_ is set.
    startCddb(CddbCommandKind::Query, cddbQueryCommand(cddbDisc(*toc_), settings_.email, cddbClientText()));
}

void ImportController::queryMusicBrainz()
{
    if (lookup_ != Lookup::None || extracting_ || view_.driveBusy || !requireRows())
        return;
    std::optional<MusicBrainzDiscId> disc = musicBrainzDiscId(*toc_);
    if (!disc) { // no audio track to look up
        info(kTextNoMatch);
        return;
    }
    lookup_ = Lookup::MusicBrainz;
    MusicBrainzRequest request;
    request.server = settings_.musicBrainzServer;
    request.disc = std::move(*disc);
    request.contact = settings_.email;
    request.useProxy = settings_.useProxy;
    request.proxyHost = settings_.proxyServer;
    request.proxyPort = settings_.proxyPort;
    startMusicBrainz(std::move(request));
}

void ImportController::startCddb(CddbCommandKind kind, std::string command)
{
    CddbRequest request;
    request.server = settings_.cddbServer;
    request.script = settings_.queryScript;
    request.useProxy = settings_.useProxy;
    request.proxyHost = settings_.proxyServer;
    request.proxyPort = settings_.proxyPort;
    request.command = std::move(command);
    request.kind = kind;
    // The worker shares the exchange: a read replaces cddb_ while the query's
    // worker may still be between its last message and its end.
    cddb_ = std::make_shared<CddbExchange>(services_.workerMessages, services_.texts);
    workers_.start([exchange = cddb_, request = std::move(request)] { exchange->run(request); });
    refreshCommands();
    changed();
}

void ImportController::startMusicBrainz(MusicBrainzRequest request)
{
    musicBrainz_ =
        std::make_shared<MusicBrainzExchange>(services_.workerMessages, services_.texts, services_.musicBrainzSpacing);
    workers_.start([exchange = musicBrainz_, request = std::move(request)] { exchange->run(request); });
    refreshCommands();
    changed();
}

void ImportController::endLookup()
{
    lookup_ = Lookup::None;
    refreshStatus();
    refreshCommands();
    changed();
}

void ImportController::pressClose()
{
    if (cddb_)
        cddb_->cancel();
    if (musicBrainz_)
        musicBrainz_->cancel();
    close(true);
}

void ImportController::handle(const base::Message& message)
{
    if (message.id == kMsgDriveJobDone) {
        // Drive results are handled even while closing, so that the job state is reset.
        driveJobDone(*std::any_cast<const std::shared_ptr<DriveOutcome>&>(message.payload));
        return;
    }
    if (message.id == kMsgDriveWaiting) {
        if (!closing()) {
            view_.status = services_.texts.text(kTextWaitingForDrive);
            changed();
        }
        return;
    }
    // Lookup messages that arrive after the lookup ended or while closing are dropped.
    if (handleWorkerEnded(message) || closing() || lookup_ == Lookup::None)
        return;
    switch (message.id) {
    case kMsgLookupProgress:
        view_.status = message.text;
        changed();
        break;
    case kMsgLookupError:
        lookupError(message.text);
        break;
    case kMsgCddbQueryFinished:
        queryFinished(std::any_cast<const CddbQueryResult&>(message.payload));
        break;
    case kMsgCddbReadFinished:
        readFinished(std::any_cast<const CddbReadResult&>(message.payload));
        break;
    case kMsgMusicBrainzFinished:
        musicBrainzFinished(std::any_cast<const MusicBrainzResult&>(message.payload));
        break;
    default:
        break;
    }
}

void ImportController::lookupError(const std::string& text)
{
    endLookup();
    services_.prompter.ask(text, view_.caption, base::Buttons::Ok, base::Icon::Error);
}

void ImportController::queryFinished(const CddbQueryResult& result)
{
    if (result.matches.empty()) {
        endLookup();
        return info(kTextNoMatch);
    }
    // A single match is taken without asking. A chooser that gives nullopt ends the lookup without
    // names.
    std::optional<std::size_t> chosen = 0;
    if (result.matches.size() > 1)
        chosen = services_.chooser.choose(cddbMatchChoice(result.matches, services_.texts));
    if (!chosen || *chosen >= result.matches.size())
        return endLookup();
    // The lookup stays active and moves on to the CDDB read.
    readMatch(result.matches[*chosen]);
}

void ImportController::readMatch(const CddbMatch& match)
{
    lookup_ = Lookup::CddbRead;
    view_.status = services_.texts.text(kTextRetrieving);
    startCddb(CddbCommandKind::Read,
              cddbReadCommand(match.category, match.discId, settings_.email, cddbClientText()));
}

void ImportController::readFinished(const CddbReadResult& result)
{
    if (result.empty()) {
        endLookup();
        return info(kTextNoMatch);
    }
    applyLookupNames(cddbReadNames(result), result.discTitle.value_or(std::string()));
    endLookup();
}

void ImportController::musicBrainzFinished(const MusicBrainzResult& result)
{
    if (result.releases.empty()) {
        endLookup();
        return info(kTextNoMatch);
    }
    std::optional<std::size_t> chosen = 0;
    if (result.releases.size() > 1)
        chosen = services_.chooser.choose(musicBrainzChoice(result.releases, services_.texts));
    if (chosen && *chosen < result.releases.size()) {
        const DiscNames& found = result.releases[*chosen].names;
        applyLookupNames(found, discTitleOf(found));
    }
    endLookup();
}

void ImportController::applyLookupNames(const DiscNames& found, const std::string& discTitle)
{
    names_ = withMissingNamesFrom(found, names_);
    if (!discTitle.empty())
        discTitle_ = discTitle;
    rebuildRows();
    if (settings_.useCdPlayerDatabase) {
        // The found track names are stored with the merged artist and album. A failed save is
        // reported, but the names stay applied.
        DiscNames stored = found;
        stored.artist = names_.artist;
        stored.album = names_.album;
        if (const base::WriteOutcome saved = CdPlayerDatabase(settings_.cdPlayerDatabase).store(cdPlayerId_, stored);
            !saved)
            services_.prompter.ask(services_.texts.format(kTextCdPlayerDatabaseNotSaved,
                                                          settings_.cdPlayerDatabase.c_str(), saved.error.c_str()),
                                   view_.caption, base::Buttons::Ok, base::Icon::Error);
    }
}

void waitForDriveJob(ImportController& controller, base::MessageQueue& messages)
{
    // Runs the controller's messages on this thread in 50 ms slices until the drive job's outcome
    // has been handled.
    while (controller.driveBusy())
        messages.dispatch([&](const base::Message& m) { controller.handle(m); }, std::chrono::milliseconds(50));
}

} // namespace cdimport
