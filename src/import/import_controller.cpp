#include "import/import_controller.h"

#include <any>
#include <array>

#include "device/device_entry.h"
#include "disc/cd_audio.h"
#include "import/cd_player_database.h"
#include "import/drive_ready_wait.h"
#include "import/cd_text_reader.h"
#include "import/cddb_commands.h"
#include "import/client_identity.h"
#include "import/disc_ids.h"
#include "import/import_messages.h"
#include "import/musicbrainz_disc_id.h"
#include "import/track_file_names.h"

namespace cdimport {

namespace {

constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;
constexpr std::chrono::milliseconds kWaiterStep{500};

// "artist / album", or the one that is there.
std::string discTitleOf(const DiscNames& names)
{
    if (names.artist.empty() || names.album.empty())
        return names.artist + names.album;
    return names.artist + " / " + names.album;
}

// Runs on a worker thread of the controller until the exchange has ended, so
// that a close waits for the exchange without blocking the window.
template <typename Exchange>
std::function<void()> waitFor(std::shared_ptr<Exchange> exchange)
{
    return [exchange = std::move(exchange)] {
        while (!exchange->waitFinished(kWaiterStep)) {
        }
    };
}

} // namespace

ImportController::ImportController(ImportSettings settings, Services services)
    : ViewController(services.workerMessages, stop_), settings_(std::move(settings)), services_(std::move(services))
{
    view_.secure = settings_.secure;
    view_.accurateRip = settings_.accurateRip;
    view_.flac = settings_.format == TrackFormat::Flac;
    clearDisc();
    refreshStatus();
}

ImportController::~ImportController()
{
    if (cddb_)
        cddb_->cancel();
    if (musicBrainz_)
        musicBrainz_->cancel();
    waitForWorkers();
}

void ImportController::open()
{
    drive_ = device::setUpImportDrive(services_.makeTransport, settings_.useAspiManager, settings_.reader,
                                      services_.prompter, services_.texts);
    view_.devices = drive_.deviceList;
    view_.device = drive_.ready && drive_.transport->currentEntry() ? drive_.transport->currentIndex() : -1;
    loadDisc();
}

void ImportController::selectReader(int index)
{
    settings_.reader = index;
    if (!drive_.transport || lookup_ != Lookup::None || extracting_)
        return;
    drive_.ready = drive_.transport->Init(index, 0) != 0;
    view_.devices.clear();
    for (const device::DeviceEntry& entry : drive_.transport->devices())
        view_.devices.push_back(device::deviceListText(entry));
    view_.device = drive_.ready && drive_.transport->currentEntry() ? drive_.transport->currentIndex() : -1;
    if (drive_.ready)
        loadDisc();
    else
        changed();
}

void ImportController::clearDisc()
{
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
    clearDisc();
    bool neverReady = false;
    if (drive_.transport && drive_.ready) {
        // A disc just loaded spins up first: its table of contents is read
        // once the drive is ready (bounded, and given up when the window closes).
        DriveWait wait = waitForDrive(*drive_.transport, *services_.clock, &stop_, [this] {
            view_.status = services_.texts.text(kTextWaitingForDrive);
            changed();
        });
        neverReady = wait == DriveWait::TimedOut;
        bool ignored = false;
        medium_ = mediumState(ignored);
        toc_ = readDiscToc(*drive_.transport);
    }
    if (toc_) {
        checked_.assign(toc_->tracks.size(), false);
        cdPlayerId_ = cdimport::cdPlayerId(*toc_);
        if (settings_.useCdPlayerDatabase)
            cdPlayerNames_ = CdPlayerDatabase(settings_.cdPlayerDatabase).lookup(cdPlayerId_, toc_->trackCount());
        // Once per load; a reader that refuses format 5 is simply skipped.
        if (auto response = readCdTextResponse(*drive_.transport))
            cdTextNames_ = cdimport::cdTextNames(parseCdText(*response), toc_->firstTrack);
        names_ = withMissingNamesFrom(cdPlayerNames_, cdTextNames_);
        discTitle_ = discTitleOf(names_);
        rebuildRows();
        view_.firstSelected = 0;
    }
    refreshStatus();
    if (neverReady)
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
    const std::uint32_t seconds = frames / disc::kFramesPerSecond;
    view_.status = texts.format(kTextTracksSelected, count, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60),
                                static_cast<int>(frames % disc::kFramesPerSecond));
}

void ImportController::refreshCommands()
{
    view_.commandsEnabled = lookup_ == Lookup::None && !extracting_;
}

void ImportController::retranslate()
{
    rebuildRows();
    refreshStatus();
    changed();
}

void ImportController::setChecked(int row, bool checked)
{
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
    for (int row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
            drive_.transport->PlayAudio(rows_[static_cast<std::size_t>(row)].startLba,
                                        rows_[static_cast<std::size_t>(row)].endLba);
}

void ImportController::stopPlaying()
{
    if (drive_.transport && view_.commandsEnabled)
        drive_.transport->StopUnit();
}

void ImportController::eject()
{
    if (!drive_.transport || !view_.commandsEnabled)
        return;
    drive_.transport->Eject();
    loadDisc();
}

ImportController::Medium ImportController::mediumState(bool& changedMedium)
{
    static constexpr std::array<std::uint8_t, 6> kTestUnitReady{};
    device::ScsiTransport& transport = *drive_.transport;
    int result = transport.SendCommand(kTestUnitReady, {}, {});
    if (result == device::kSendCheckCondition) {
        std::array<std::uint8_t, device::kSenseLength> sense{};
        transport.GetSense(sense);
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
    if (!drive_.transport || !drive_.ready || lookup_ != Lookup::None || extracting_ || workers_.running() || closing())
        return;
    bool changedMedium = false;
    if (mediumState(changedMedium) != medium_ || changedMedium)
        loadDisc();
}

void ImportController::extract(ExtractionRunner& runner)
{
    if (lookup_ != Lookup::None || extracting_ || !requireRows())
        return;
    drive_.transport->StopUnit();
    ExtractJob job;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (checked_[i])
            job.tracks.push_back({static_cast<int>(i), rows_[i].startLba, rows_[i].endLba, rows_[i].title,
                                  names_.artist, names_.album});
    if (job.tracks.empty()) {
        info(kTextSelectTrack);
        return;
    }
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
    job.accurateRipServer.url = settings_.accurateRipServer;
    job.accurateRipServer.useProxy = settings_.useProxy;
    job.accurateRipServer.proxyHost = settings_.proxyServer;
    job.accurateRipServer.proxyPort = settings_.proxyPort;
    job.toc = toc_;
    job.writeReport = true;
    job.existingFiles = settings_.existingFiles;
    if (const device::DeviceEntry* entry = drive_.transport->currentEntry())
        job.context.drive = entry->vendor + " " + entry->product + " " + entry->revision;
    if (toc_)
        if (const auto musicBrainz = musicBrainzDiscId(*toc_))
            job.context.musicBrainzId = musicBrainz->id;

    extracting_ = true;
    refreshCommands();
    changed();
    runner.runExtraction(std::move(job));
    extracting_ = false;
    refreshCommands();
    changed();
}

void ImportController::queryCddb()
{
    if (lookup_ != Lookup::None || extracting_ || !requireRows())
        return;
    lookup_ = Lookup::CddbQuery;
    startCddb(CddbCommandKind::Query, cddbQueryCommand(cddbDisc(*toc_), settings_.email, cddbClientText()));
}

void ImportController::queryMusicBrainz()
{
    if (lookup_ != Lookup::None || extracting_ || !requireRows())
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
    cddb_ = std::make_shared<CddbExchange>(services_.workerMessages, services_.texts);
    cddb_->start(std::move(request));
    workers_.start(waitFor(cddb_));
    refreshCommands();
    changed();
}

void ImportController::startMusicBrainz(MusicBrainzRequest request)
{
    musicBrainz_ =
        std::make_shared<MusicBrainzExchange>(services_.workerMessages, services_.texts, services_.musicBrainzSpacing);
    musicBrainz_->start(std::move(request));
    workers_.start(waitFor(musicBrainz_));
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
    std::optional<std::size_t> chosen = 0;
    if (result.matches.size() > 1)
        chosen = services_.chooser.choose(cddbMatchChoice(result.matches, services_.texts));
    if (!chosen || *chosen >= result.matches.size())
        return endLookup();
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
        DiscNames stored = found;
        stored.artist = names_.artist;
        stored.album = names_.album;
        CdPlayerDatabase(settings_.cdPlayerDatabase).store(cdPlayerId_, stored);
    }
}

} // namespace cdimport
