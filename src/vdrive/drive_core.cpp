#include "vdrive/drive_core.h"

#include <system_error>

#include "base/byte_order.h"

#include "vdrive/image_sink.h"

namespace vdrive {

namespace {

enum : std::uint8_t {
    kTestUnitReady = 0x00,
    kRequestSense = 0x03,
    kInquiry = 0x12,
    kStartStopUnit = 0x1B,
    kRead10 = 0x28,
    kWrite10 = 0x2A,
    kSynchronizeCache = 0x35,
    kReadToc = 0x43,
    kReadDiscInformation = 0x51,
    kReadTrackInformation = 0x52,
    kSendOpcInformation = 0x54,
    kModeSelect10 = 0x55,
    kModeSense10 = 0x5A,
    kSendCueSheet = 0x5D,
    kBlank = 0xA1,
    kPlayAudio12 = 0xA5,
    kSetCdSpeed = 0xBB,
    kReadCd = 0xBE,
    kReadCddaNec = 0xD4,
    kReadCddaPlextor = 0xD8,
};

// Commands a recorder answers only when it is one.
bool writerOnly(std::uint8_t op)
{
    return op == kWrite10 || op == kSendOpcInformation || op == kSendCueSheet || op == kBlank;
}

// Commands that touch the medium and so wait while the drive is busy.
bool waitsWhileBusy(std::uint8_t op)
{
    switch (op) {
    case kTestUnitReady:
    case kRead10:
    case kWrite10:
    case kSynchronizeCache:
    case kReadToc:
    case kReadDiscInformation:
    case kReadTrackInformation:
    case kSendCueSheet:
    case kBlank:
    case kPlayAudio12:
    case kReadCd:
    case kReadCddaNec:
    case kReadCddaPlextor:
        return true;
    default:
        return false;
    }
}

// The CDB length of each command the drive knows; 0 for any other opcode.
std::size_t cdbLength(std::uint8_t op)
{
    switch (op) {
    case kTestUnitReady:
    case kRequestSense:
    case kInquiry:
    case kStartStopUnit:
        return 6;
    case kRead10:
    case kWrite10:
    case kSynchronizeCache:
    case kReadToc:
    case kReadDiscInformation:
    case kReadTrackInformation:
    case kSendOpcInformation:
    case kModeSelect10:
    case kModeSense10:
    case kSendCueSheet:
    case kReadCddaNec:
        return 10;
    case kBlank:
    case kPlayAudio12:
    case kSetCdSpeed:
    case kReadCd:
    case kReadCddaPlextor:
        return 12;
    default:
        return 0;
    }
}

std::optional<std::filesystem::file_time_type> stampOf(const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty())
        return std::nullopt;
    auto time = std::filesystem::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    return time;
}

} // namespace

DriveCore::DriveCore(VirtualDriveConfig config) : config_(std::move(config))
{
    writePage_[0] = 0x05;
    writePage_[1] = 0x32;
    bool rawOnly = config_.raw && !config_.sessionAtOnce && !config_.rawBlockTypes.empty();
    writePage_[2] = rawOnly ? 0x03 : 0x02;
    writePage_[4] = rawOnly ? static_cast<std::uint8_t>(*config_.rawBlockTypes.begin()) : 0x00;
    writePage_[5] = 0x00;
    writePage_[6] = 0x00;
    writePage_[8] = 0x00;
    writePage_[15] = 150; // audio pause length (binary, bytes 14-15)

    auto saved = readStateFile(config_.stateFile());
    if (saved && saved->configuredMedium == configuredMediumText(config_.medium)) {
        applyState(*saved);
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
    if (report_)
        abandonSession("the drive was closed");
}

base::ScsiResult DriveCore::execute(std::span<const std::uint8_t> cdb, base::DataDirection direction, std::span<std::uint8_t> buffer)
{
    if (cdb.empty())
        return refuse(sense::kInvalidOpcode);
    std::uint8_t op = cdb[0];
    reloadIfChanged();
    std::size_t length = cdbLength(op);
    if (length == 0 || (writerOnly(op) && !config_.writer))
        return refuse(sense::kInvalidOpcode);
    if (cdb.size() < length)
        return refuse(sense::kInvalidFieldInCdb);
    if (direction != base::DataDirection::In)
        buffer = direction == base::DataDirection::Out ? buffer : Buffer{};

    if (op == kInquiry)
        return inquiry(cdb, buffer);
    if (op == kRequestSense)
        return requestSense(cdb, buffer);
    if (unitAttention_) {
        unitAttention_ = false;
        return refuse(sense::kMediumMayHaveChanged);
    }
    if (busyLeft_ > 0 && waitsWhileBusy(op)) {
        --busyLeft_;
        return refuse(busySense_);
    }
    Buffer in = direction == base::DataDirection::In ? buffer : Buffer{};
    switch (op) {
    case kTestUnitReady:
        return testUnitReady();
    case kStartStopUnit:
        return startStopUnit(cdb);
    case kModeSense10:
        return modeSense(cdb, in);
    case kModeSelect10:
        return modeSelect(cdb, direction, buffer);
    case kSetCdSpeed:
        return setCdSpeed(cdb);
    case kReadDiscInformation:
        return readDiscInformation(cdb, in);
    case kReadTrackInformation:
        return readTrackInformation(cdb, in);
    case kReadToc:
        return readToc(cdb, in);
    case kReadCd:
        return readCd(cdb, in);
    case kRead10:
    case kReadCddaNec:
        return readAudio(static_cast<std::int32_t>(base::getBe32(cdb, 2)), base::getBe16(cdb, 7), in);
    case kReadCddaPlextor:
        if (cdb[10] != 0)
            return refuse(sense::kInvalidFieldInCdb);
        return readAudio(static_cast<std::int32_t>(base::getBe32(cdb, 2)), base::getBe16(cdb, 8), in);
    case kPlayAudio12:
        return playAudio12(cdb);
    case kSendOpcInformation:
        return sendOpcInformation();
    case kSendCueSheet:
        return sendCueSheet(cdb, direction, buffer);
    case kWrite10:
        return write10(cdb, direction, buffer);
    case kSynchronizeCache:
        return synchronizeCache();
    case kBlank:
        return blank(cdb);
    default:
        return refuse(sense::kInvalidOpcode);
    }
}

base::ScsiResult DriveCore::refuse(Sense sense)
{
    lastSense_ = sense;
    return checkCondition(sense);
}

// ---- medium ---------------------------------------------------------------

std::optional<Sense> DriveCore::mediumAbsent() const
{
    if (trayOpen_)
        return sense::kMediumNotPresentTrayOpen;
    if (medium_.kind == MediumKind::None)
        return sense::kMediumNotPresent;
    return std::nullopt;
}

bool DriveCore::isBlank() const
{
    return (medium_.kind == MediumKind::BlankCdR || medium_.kind == MediumKind::BlankCdRw) && !config_.faults.notBlank;
}

bool DriveCore::isReadable() const
{
    return medium_.image.has_value();
}

bool DriveCore::isErasable() const
{
    return medium_.kind == MediumKind::BlankCdRw || medium_.kind == MediumKind::WrittenCdRw
        || medium_.kind == MediumKind::SpoiledCdRw;
}

bool DriveCore::isSpoiled() const
{
    return medium_.kind == MediumKind::SpoiledCdR || medium_.kind == MediumKind::SpoiledCdRw
        || ((medium_.kind == MediumKind::BlankCdR || medium_.kind == MediumKind::BlankCdRw) && config_.faults.notBlank);
}

SessionGeometry DriveCore::geometry() const
{
    SessionGeometry g;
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
    if (kind == MediumKind::WrittenCdR || kind == MediumKind::WrittenCdRw || kind == MediumKind::PressedDisc) {
        ImageLoad load = loadCueImage(cue);
        if (!load.image)
            return Medium{};
        medium.image = std::move(load.image);
    }
    return medium;
}

void DriveCore::setMedium(Medium medium)
{
    medium_ = std::move(medium);
    reader_.close();
    readerPath_.clear();
}

std::ifstream& DriveCore::reader()
{
    if (medium_.image && readerPath_ != medium_.image->binFile) {
        reader_.close();
        reader_.clear();
        reader_.open(medium_.image->binFile, std::ios::binary);
        readerPath_ = medium_.image->binFile;
    }
    return reader_;
}

DriveStatus DriveCore::status()
{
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
    setMedium(Medium{kind == MediumKind::BlankCdRw ? MediumKind::BlankCdRw : MediumKind::BlankCdR, std::nullopt});
    trayOpen_ = false;
    persist();
}

std::optional<ImageError> DriveCore::insertImage(const std::filesystem::path& cueFile, MediumKind kind)
{
    if (report_)
        abandonSession("the medium was changed");
    std::error_code ec;
    auto absolute = std::filesystem::absolute(cueFile, ec);
    ImageLoad load = loadCueImage(ec ? cueFile : absolute);
    if (!load.image) {
        setMedium(Medium{});
        persist();
        return load.error;
    }
    if (kind != MediumKind::WrittenCdR && kind != MediumKind::WrittenCdRw)
        kind = MediumKind::PressedDisc;
    setMedium(Medium{kind, std::move(load.image)});
    trayOpen_ = false;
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
    trayOpen_ = true;
    persist();
}

void DriveCore::closeTray()
{
    trayOpen_ = false;
    persist();
}

// ---- state file -------------------------------------------------------------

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
    writeStateFile(file, state);
    stateStamp_ = stampOf(file);
}

void DriveCore::reloadIfChanged()
{
    auto file = config_.stateFile();
    if (file.empty() || session_)
        return;
    auto stamp = stampOf(file);
    if (!stamp || stamp == stateStamp_)
        return;
    stateStamp_ = stamp;
    auto state = readStateFile(file);
    if (state && state->configuredMedium == configuredMediumText(config_.medium))
        applyState(*state);
}

void DriveCore::applyState(const PersistedState& state)
{
    bool sameImage = medium_.image && medium_.image->cueFile == state.image;
    if (state.medium != medium_.kind || !sameImage)
        setMedium(loadMedium(state.medium, state.image));
    trayOpen_ = state.trayOpen;
    lastImage_ = state.lastImage;
    lastReport_ = state.lastReport;
}

} // namespace vdrive
