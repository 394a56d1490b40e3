/*
 * Emulates a CD recorder behind SCSI commands, with its medium kept in a state file that other
 * processes using the same drive read and write. execute validates a CDB, wakes the drive on first
 * access and picks up foreign state changes. dispatch then applies UNIT ATTENTION, another host's
 * session, spin-up and busy gates before the command handlers. Every medium or tray change goes
 * through setMedium, which drops read-side state, and persist, which rewrites the file and
 * remembers its stamp so the process does not reload its own write. A lock file beside the state
 * tells whether a session named there still has a living host; if not, that session is recovered
 * and the blank is spoiled.
 */
#include "vdrive/drive_core.h"

#include <system_error>
#include <utility>

#include "base/byte_order.h"
#include "base/ini_profile.h"

#include "vdrive/image_sink.h"

namespace vdrive {

namespace {

// The lock file is "<state file>.lock". It is empty when no state is kept, and then no other
// process is coordinated with.
std::filesystem::path lockFileOf(const VirtualDriveConfig& config)
{
    auto state = config.stateFile();
    if (state.empty())
        return {};
    state += ".lock";
    return state;
}

} // namespace

// The read cache holds readCacheKb × 1024 / 2352 whole audio blocks; 64 KB gives 27. Saved state
// is applied only when it was written for the same configured medium. Otherwise the configured
// medium is loaded, and the last image and report are carried over and saved again so the file
// matches the new configuration.
DriveCore::DriveCore(VirtualDriveConfig config, DriveEnvironment environment)
    : config_(std::move(config)),
      environment_(std::move(environment)),
      lock_(lockFileOf(config_)),
      readCache_(static_cast<std::size_t>(config_.readCacheKb) * 1024 / kAudioBlockBytes)
{
    // The write page's length byte is 0x32, so the page has 52 bytes. The error recovery page has
    // 0x0A, so it has 12 bytes.
    writePage_[0] = 0x05;
    writePage_[1] = 0x32;
    bool rawOnly = config_.raw && !config_.sessionAtOnce && !config_.rawBlockTypes.empty();
    writePage_[2] = rawOnly ? 0x03 : 0x02;
    writePage_[4] = rawOnly ? static_cast<std::uint8_t>(*config_.rawBlockTypes.begin()) : 0x00;
    writePage_[15] = 150; // audio pause length (binary, bytes 14-15)
    errorRecoveryPage_[0] = 0x01;
    errorRecoveryPage_[1] = 0x0A;
    errorRecoveryPage_[3] = 4; // read retry count
    armSessionFaults();

    auto saved = readStateFile(config_.stateFile());
    if (saved && saved->configuredMedium == configuredMediumText(config_.medium)) {
        applyState(*saved);
        // A saved open session is not trusted here. anotherHostWriting later checks its lock to
        // learn whether its host still lives.
        foreignSession_ = !saved->openSessionReport.empty();
        stateStamp_ = stampOf(config_.stateFile());
    } else {
        // No state yet, or the configuration now names another medium: start with that one.
        setMedium(loadMedium(config_.medium.kind, config_.medium.image));
        if (saved) {
            lastImage_ = saved->lastImage;
            lastReport_ = saved->lastReport;
            persist();
        }
    }
}

DriveCore::~DriveCore()
{
    // A report that is still open means a session never finished, so it is abandoned while this
    // drive can still record why.
    if (report_)
        abandonSession("the host went away");
}

base::ScsiResult DriveCore::execute(std::span<const std::uint8_t> cdb, base::DataDirection direction, std::span<std::uint8_t> buffer)
{
    // Order of checks: empty, unknown or writer-only opcodes are refused first. INQUIRY to another
    // LUN is answered before the CDB is checked. With no data phase the buffer is dropped, and the
    // CDB is trimmed to the command's length.
    if (cdb.empty())
        return refuse(sense::kInvalidOpcode);
    const CommandSpec* command = findCommand(cdb[0]);
    if (!command || (command->has(kWriterOnly) && !config_.writer))
        return refuse(sense::kInvalidOpcode);
    if (cdb[0] == op::kInquiry && namesOtherLun(cdb))
        return inquiry(cdb, buffer);
    if (auto malformed = checkCdb(*command, cdb))
        return refuse(*malformed);
    if (direction == base::DataDirection::None)
        buffer = {};
    // firstAccess_ is true only until the first command, so spinUp here runs once per DriveCore.
    if (std::exchange(firstAccess_, false))
        spinUp(); // a new host finds the disc at rest
    reloadIfChanged();
    return dispatch(*command, cdb.first(command->length), direction, buffer);
}

base::ScsiResult DriveCore::dispatch(const CommandSpec& command, Cdb cdb, base::DataDirection direction, Buffer buffer)
{
    std::uint8_t opcode = command.opcode;
    // INQUIRY and REQUEST SENSE skip every gate below, so a host can still read identity and sense
    // while a UNIT ATTENTION is pending.
    if (opcode == op::kInquiry)
        return inquiry(cdb, buffer);
    if (opcode == op::kRequestSense)
        return requestSense(cdb, buffer);
    // A UNIT ATTENTION is consumed by the first command that lacks kNoAttention. That command
    // fails with it and does not run.
    if (attention_ && !command.has(kNoAttention)) {
        Sense attention = *attention_;
        attention_.reset();
        return checkCondition(attention); // reported here: REQUEST SENSE has nothing left to tell
    }
    if ((command.has(kTouchesMedium) || command.has(kWritePath)) && anotherHostWriting())
        return refuse(sense::kLongWriteInProgress);
    if (command.has(kTouchesMedium))
        if (auto spinning = spinningUp())
            return refuse(*spinning);
    // Only commands that touch the medium use up busy answers. For example, a busyLeft_ of 3 gives
    // three NOT READY answers while other commands pass.
    if (busyLeft_ > 0 && command.has(kTouchesMedium)) {
        --busyLeft_;
        return refuse(busySense_);
    }
    // Handlers that only return data get an empty span unless the data direction is In. Handlers
    // that take data get the direction and check it themselves.
    Buffer in = direction == base::DataDirection::In ? buffer : Buffer{};
    switch (opcode) {
    case op::kTestUnitReady:
        return testUnitReady();
    case op::kStartStopUnit:
        return startStopUnit(cdb);
    case op::kPreventAllowMediumRemoval:
        return preventAllowMediumRemoval(cdb);
    case op::kModeSense10:
        return modeSense(cdb, in);
    case op::kModeSelect10:
        return modeSelect(cdb, direction, buffer);
    case op::kSetCdSpeed:
        return setCdSpeed(cdb);
    case op::kGetConfiguration:
        return getConfiguration(cdb, in);
    case op::kGetEventStatusNotification:
        return getEventStatusNotification(cdb, in);
    case op::kMechanismStatus:
        return mechanismStatus(cdb, in);
    case op::kReadBufferCapacity:
        return readBufferCapacity(cdb, in);
    case op::kReadCapacity:
        return readCapacity(cdb, in);
    case op::kReadDiscInformation:
        return readDiscInformation(cdb, in);
    case op::kReadTrackInformation:
        return readTrackInformation(cdb, in);
    case op::kReadToc:
        return readToc(cdb, in);
    case op::kReadCd:
        return readCd(cdb, in);
    case op::kReadCdMsf:
        return readCdMsf(cdb, in);
    case op::kRead10:
        return read10(cdb, in);
    case op::kReadCddaNec:
        // Both vendor reads take the LBA from bytes 2-5. This one takes the block count from bytes
        // 7-8; the next one takes it from bytes 8-9 and requires byte 10 to be 0.
        return readAudio(static_cast<std::int32_t>(base::getBe32(cdb, 2)), base::getBe16(cdb, 7), in);
    case op::kReadCddaPlextor:
        if (cdb[10] != 0)
            return refuse(sense::kInvalidFieldInCdb);
        return readAudio(static_cast<std::int32_t>(base::getBe32(cdb, 2)), base::getBe16(cdb, 8), in);
    case op::kPlayAudio12:
        return playAudio12(cdb);
    case op::kReadSubChannel:
        return readSubChannel(cdb, in);
    case op::kSendOpcInformation:
        return sendOpcInformation();
    case op::kSendCueSheet:
        return sendCueSheet(cdb, direction, buffer);
    case op::kWrite10:
        return write10(cdb, direction, buffer);
    case op::kSynchronizeCache:
        return synchronizeCache();
    case op::kCloseTrackSession:
        return closeTrackSession(cdb);
    case op::kBlank:
        return blank(cdb);
    default:
        return refuse(sense::kInvalidOpcode);
    }
}

base::ScsiResult DriveCore::refuse(Sense sense)
{
    return checkCondition(sense);
}

// ---- medium ---------------------------------------------------------------

std::optional<Sense> DriveCore::mediumAbsent() const
{
    // An open tray is reported first, so an open tray that still holds a disc answers tray open.
    if (trayOpen_)
        return sense::kMediumNotPresentTrayOpen;
    if (medium_.kind == MediumKind::None)
        return sense::kMediumNotPresent;
    return std::nullopt;
}

bool DriveCore::isBlank() const
{
    // The notBlank fault makes a blank kind count as not blank, and isSpoiled counts the same disc
    // as spoiled.
    return isBlankKind(medium_.kind) && !config_.faults.notBlank;
}

bool DriveCore::isReadable() const
{
    // Only media with a loaded image can be read, so blanks and spoiled blanks never are.
    return medium_.image.has_value();
}

bool DriveCore::isErasable() const
{
    return isRewritableKind(medium_.kind);
}

bool DriveCore::isSpoiled() const
{
    return medium_.kind == MediumKind::SpoiledCdR || medium_.kind == MediumKind::SpoiledCdRw
        || (isBlankKind(medium_.kind) && config_.faults.notBlank);
}

SessionGeometry DriveCore::geometry() const
{
    SessionGeometry g;
    // Both ends come from the configured medium, not from the disc loaded now. capacityBlocks is
    // the LBA of the last possible lead-out start.
    g.leadInStartLba = lbaFromMsf(config_.medium.leadInStart);
    g.lastLeadOutStartLba = lbaFromMsf(config_.medium.lastPossibleLeadOutStart());
    return g;
}

int DriveCore::capacityBlocks() const
{
    return geometry().lastLeadOutStartLba;
}

DriveCore::Medium DriveCore::loadMedium(MediumKind kind, const std::filesystem::path& cue)
{
    Medium medium;
    medium.kind = kind;
    // When a kind needs an image and its cue sheet fails to load, the result is a default Medium,
    // the same value that removeMedium installs.
    if (needsImage(kind)) {
        ImageLoad load = loadCueImage(cue);
        if (!load.image)
            return Medium{};
        medium.image = std::move(load.image);
    }
    return medium;
}

void DriveCore::setMedium(Medium medium)
{
    // Reader, read cache, last read position and blank-poll fault all belong to the old disc.
    // Clearing them keeps reads and faults from carrying over to the new one.
    medium_ = std::move(medium);
    discReader_.close();
    readCache_.clear();
    lastReadLba_.reset();
    blankPollFault_.reset();
}

// A medium that came or went under the host's feet: the next media event
// poll learns of it, and a new medium is the next command's UNIT ATTENTION.
void DriveCore::noteMediumChange(bool present)
{
    // Only an arriving medium raises UNIT ATTENTION. A removal shows up only as a media event.
    if (present)
        attention_ = sense::kMediumMayHaveChanged;
    mediaEvent_ = present ? MediaEvent::NewMedia : MediaEvent::MediaRemoval;
}

void DriveCore::spinUp()
{
    // With no spin-up time, no deadline is set, and spinningUp never answers NOT READY.
    if (config_.spinUpMs > 0)
        readyAt_ = environment_.clock->now() + std::chrono::milliseconds(config_.spinUpMs);
}

// NOT READY while the disc spins up (nothing to spin without a disc).
std::optional<Sense> DriveCore::spinningUp()
{
    // A deadline that has passed is cleared, so later commands skip the clock.
    if (!readyAt_ || mediumAbsent())
        return std::nullopt;
    if (environment_.clock->now() < *readyAt_)
        return sense::kBecomingReady;
    readyAt_.reset();
    return std::nullopt;
}

DriveStatus DriveCore::status()
{
    // Status reloads first, so it shows changes made by other processes since the last command.
    reloadIfChanged();
    DriveStatus s;
    s.medium = medium_.kind;
    s.trayOpen = trayOpen_;
    if (medium_.image)
        s.image = medium_.image->cueFile;
    s.lastImage = lastImage_;
    s.lastReport = lastReport_;
    s.sessionOpen = session_ != nullptr;
    return s;
}

void DriveCore::insertBlank(MediumKind kind)
{
    if (report_)
        abandonSession("the medium was changed");
    // Any kind other than BlankCdRw becomes a BlankCdR. Any open session is abandoned before the
    // disc changes.
    setMedium(Medium{kind == MediumKind::BlankCdRw ? MediumKind::BlankCdRw : MediumKind::BlankCdR, std::nullopt});
    trayOpen_ = false;
    spinUp();
    persist();
}

std::optional<ImageError> DriveCore::insertImage(const std::filesystem::path& cueFile, MediumKind kind)
{
    if (report_)
        abandonSession("the medium was changed");
    std::error_code ec;
    // The absolute path is what persist stores, so other processes can find the image from another
    // working directory. If the path cannot be made absolute, the given path is used.
    auto absolute = std::filesystem::absolute(cueFile, ec);
    ImageLoad load = loadCueImage(ec ? cueFile : absolute);
    // A failed load leaves the drive empty, saves that state and returns the error.
    if (!load.image) {
        setMedium(Medium{});
        persist();
        return load.error;
    }
    // Only the two written kinds are kept as given; every other kind loads as a pressed disc.
    if (kind != MediumKind::WrittenCdR && kind != MediumKind::WrittenCdRw)
        kind = MediumKind::PressedDisc;
    setMedium(Medium{kind, std::move(load.image)});
    trayOpen_ = false;
    spinUp();
    persist();
    return std::nullopt;
}

void DriveCore::removeMedium()
{
    if (report_)
        abandonSession("the medium was removed");
    setMedium(Medium{});
    persist();
}

void DriveCore::openTray()
{
    if (report_)
        abandonSession("the tray was opened");
    // An image recorder swaps in a fresh blank before the tray opens, so the next close finds a
    // blank.
    if (config_.imageRecorder)
        swapInFreshBlank();
    trayOpen_ = true;
    persist();
}

// An image recorder's disc leaves with the tray: what it held (a written
// disc kept readable since its burn, a loaded image, a spoiled blank) gives
// way to a fresh blank of the same kind.
void DriveCore::swapInFreshBlank()
{
    // A blank, or no disc, stays as it is. A rewritable disc gives a BlankCdRw, and any other kind
    // gives a BlankCdR.
    if (isBlank() || medium_.kind == MediumKind::None)
        return;
    setMedium(Medium{isRewritableKind(medium_.kind) ? MediumKind::BlankCdRw : MediumKind::BlankCdR, std::nullopt});
}

void DriveCore::closeTray()
{
    // Spin-up starts only when the tray was really open, so repeated closes do not restart the
    // delay.
    if (trayOpen_)
        spinUp();
    trayOpen_ = false;
    persist();
}

// ---- state shared with other processes ------------------------------------

void DriveCore::persist()
{
    auto file = config_.stateFile();
    if (file.empty())
        return;
    PersistedState state;
    state.medium = medium_.kind;
    if (medium_.image)
        state.image = medium_.image->cueFile;
    state.trayOpen = trayOpen_;
    state.lastImage = lastImage_;
    state.lastReport = lastReport_;
    state.configuredMedium = configuredMediumText(config_.medium);
    // An open session report is written only while this process has one. reloadIfChanged in other
    // processes then sets foreignSession_.
    if (report_)
        state.openSessionReport = reportFile_;
    writeStateFile(file, state);
    // Taking the stamp of this process's own write keeps reloadIfChanged from treating it as a
    // foreign change.
    stateStamp_ = stampOf(file);
}

void DriveCore::reloadIfChanged(bool force)
{
    auto file = config_.stateFile();
    // Foreign state is ignored while this process writes a session. With force, the state is read
    // even when the stamp is unchanged.
    if (file.empty() || session_)
        return;
    auto stamp = stampOf(file);
    if (!stamp || (stamp == stateStamp_ && !force))
        return;
    stateStamp_ = stamp;
    auto state = readStateFile(file);
    // The stamp is stored before this check. A file written for another configured medium is
    // therefore skipped until it changes again.
    if (!state || state->configuredMedium != configuredMediumText(config_.medium))
        return;
    // Presence and difference are measured before applyState. An attention or event comes only
    // when a disc was or is present: closing a tray over a disc raises UNIT ATTENTION, while an
    // empty tray opening or closing does not.
    bool wasPresent = medium_.kind != MediumKind::None && !trayOpen_;
    bool sameImage = medium_.image ? state->image == medium_.image->cueFile : state->image.empty();
    bool changed = state->medium != medium_.kind || !sameImage || state->trayOpen != trayOpen_;
    applyState(*state);
    foreignSession_ = !state->openSessionReport.empty();
    bool present = medium_.kind != MediumKind::None && !trayOpen_;
    if (changed && (present || wasPresent))
        noteMediumChange(present);
    if (changed && present)
        spinUp(); // loaded by another process
}

void DriveCore::applyState(const PersistedState& state)
{
    // The disc is reloaded only when the kind or image differs. The same disc keeps its reader and
    // read cache.
    bool sameImage = medium_.image && medium_.image->cueFile == state.image;
    if (state.medium != medium_.kind || !sameImage)
        setMedium(loadMedium(state.medium, state.image));
    trayOpen_ = state.trayOpen;
    lastImage_ = state.lastImage;
    lastReport_ = state.lastReport;
}

bool DriveCore::anotherHostWriting()
{
    // Only a session named in the state file counts. While this process writes its own session, no
    // other host can.
    if (!foreignSession_ || session_)
        return false;
    if (lock_.heldElsewhere())
        return true;
    // The state names a session but nobody holds its lock: its host went away.
    if (!lock_.acquire())
        return true;
    reloadIfChanged(true);
    auto state = readStateFile(config_.stateFile());
    if (state && !state->openSessionReport.empty())
        recoverAbandonedSession(*state);
    foreignSession_ = false;
    lock_.release();
    return false;
}

void DriveCore::recoverAbandonedSession(const PersistedState& state)
{
    // The report is an INI file. When its test write is "1", the blank stays blank, since nothing
    // reached it.
    bool testWrite = base::IniProfile(state.openSessionReport).readString("session", "test_write") == "1";
    markReportAbandoned(state.openSessionReport, "the host went away during the session");
    // The partial image files sit beside the report, named after it without its extension:
    // "<report>.bin.part" and "<report>.sub.part". Errors while removing them are ignored.
    auto base = state.openSessionReport;
    base.replace_extension();
    std::error_code ec;
    for (const char* part : {".bin.part", ".sub.part"}) {
        auto file = base;
        file += part;
        std::filesystem::remove(file, ec);
    }
    // What reached the disc spoils it, as the host's own abandon would.
    if (isBlankKind(medium_.kind) && !testWrite)
        setMedium(Medium{medium_.kind == MediumKind::BlankCdRw ? MediumKind::SpoiledCdRw : MediumKind::SpoiledCdR,
                         std::nullopt});
    // The abandoned report becomes the last report, and persist clears the open session from the
    // state file.
    lastReport_ = state.openSessionReport;
    persist();
}

} // namespace vdrive
