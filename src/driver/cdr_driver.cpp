#include "driver/cdr_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "device/scsi_transport.h"
#include "driver/driver_messages.h"
#include "disc/cd_audio.h"

namespace driver {

namespace {

constexpr std::size_t kModeSenseExtra = 108;
constexpr std::size_t kModeHeaderLength = 8;
constexpr std::int32_t kFramesTo80Minutes = 80 * 4500;
constexpr std::int32_t kFramesTo100Minutes = 100 * 4500;

} // namespace

int DriverLayout::usedTracks() const { return std::clamp(trackCount, 0, kMaxTracks); }

CDRDriver::CDRDriver(const base::TextLookup& texts, std::string name)
    : texts_(texts), name_(std::move(name)), pacer_(base::makeSystemPacer())
{
}

CDRDriver::~CDRDriver() = default;

void CDRDriver::setPacer(std::shared_ptr<base::Pacer> pacer)
{
    pacer_ = pacer ? std::move(pacer) : base::makeSystemPacer();
}

int CDRDriver::FinishDAO(base::Notifier&, std::string&, const base::ManualResetEvent&) { return 0; }
int CDRDriver::WriteData(std::int32_t, const std::uint8_t*, std::size_t, const base::ManualResetEvent&) { return 0; }
int CDRDriver::StartDAO(base::Notifier&, std::string&, const base::ManualResetEvent&) { return 1; }
int CDRDriver::GetSessionInfo(base::Notifier&, std::string&, const base::ManualResetEvent&) { return 0; }

// --- transport access --------------------------------------------------------

int CDRDriver::send(const CommandBlock& command, std::span<const std::uint8_t> dataOut)
{
    if (!transport_)
        return kCommandFailed;
    return transport_->SendCommand(command.span(), dataOut, std::span<std::uint8_t>());
}

int CDRDriver::receive(const CommandBlock& command, std::span<std::uint8_t> dataIn)
{
    if (!transport_)
        return kCommandFailed;
    return transport_->SendCommand(command.span(), std::span<const std::uint8_t>(), dataIn);
}

SenseData CDRDriver::lastSense() const
{
    SenseData sense;
    if (transport_)
        transport_->GetSense(std::span<std::uint8_t, device::kSenseLength>(sense.bytes));
    return sense;
}

void CDRDriver::logSense()
{
    // The recorder refused a command: an error line, in the log's error colour.
    if (log_)
        base::postLog(*log_, senseLine(lastSense()), base::LogKind::Error);
}

void CDRDriver::storeError(std::string& errorText, int textId) const { errorText = texts_.text(textId); }

void CDRDriver::post(base::Notifier& notify, int id, std::int64_t wParam, std::int64_t lParam)
{
    base::Message m;
    m.id = id;
    m.wParam = wParam;
    m.lParam = lParam;
    notify.post(std::move(m));
}

// --- common commands -----------------------------------------------------------

int CDRDriver::TestUnitReady()
{
    switch (receive(cdb::testUnitReady(), {})) {
    case kCommandGood:
        return kUnitReady;
    case kCommandCheckCondition: {
        const std::uint8_t key = lastSense().key();
        if (key == kSenseKeyNotReady)
            return kUnitNotReady;
        if (key == kSenseKeyUnitAttention)
            return kUnitReady;
        return kUnitError;
    }
    default:
        return kUnitError;
    }
}

int CDRDriver::TestUnitReadyWhenSpunUp(const base::ManualResetEvent* stop)
{
    constexpr std::chrono::seconds kLimit{60};
    constexpr std::chrono::milliseconds kPoll{200};
    constexpr std::uint8_t kAscqBecomingReady = 0x01;
    constexpr std::uint8_t kAscqOperationInProgress = 0x07;
    const std::chrono::milliseconds started = pacer_->now();
    for (;;) {
        const int unit = TestUnitReady();
        const SenseData sense = lastSense();
        const bool spinningUp = unit == kUnitNotReady && sense.asc() == kAscLogicalUnitNotReady
            && (sense.ascq() == kAscqBecomingReady || sense.ascq() == kAscqOperationInProgress);
        if (!spinningUp || pacer_->now() - started >= kLimit || (stop && stop->isSet())
            || pacer_->pause(kPoll, stop))
            return unit;
    }
}

int CDRDriver::sendLoadUnload(bool unload) { return receive(cdb::startStopUnit(unload), {}) == kCommandGood ? 1 : 0; }

int CDRDriver::LoadUnload(bool unload)
{
    int result = receive(cdb::startStopUnit(unload), {});
    // A recorder keeps its tray shut while a write session is open
    // (05/2C/00): a host that stopped writing ends the session with
    // SYNCHRONIZE CACHE, whatever that answers, and asks again.
    const SenseData sense = lastSense();
    if (unload && result == kCommandCheckCondition && sense.key() == kSenseKeyIllegalRequest && sense.asc() == kAscCommandSequenceError) {
        SynchronizeCache();
        result = receive(cdb::startStopUnit(unload), {});
    }
    if (result != kCommandGood)
        return 0;
    // The device handle is let go; the next command opens it again.
    if (transport_)
        transport_->releaseDevice();
    return 1;
}

int CDRDriver::SynchronizeCache() { return receive(cdb::synchronizeCache(), {}); }

bool CDRDriver::stillWriting(ReadyWait& outcome)
{
    const int result = receive(cdb::testUnitReady(), {});
    if (result == kCommandGood) {
        outcome = ReadyWait::Ready;
        return false;
    }
    const SenseData sense = lastSense();
    if (result == kCommandCheckCondition && sense.key() == kSenseKeyNotReady && sense.asc() == kAscLogicalUnitNotReady)
        return true;
    if (result == kCommandCheckCondition)
        logSense();
    outcome = ReadyWait::Failed;
    return false;
}

bool CDRDriver::synchronizeCacheConfirmed()
{
    const int result = SynchronizeCache();
    if (result == kCommandCheckCondition)
        logSense();
    return result == kCommandGood;
}

int CDRDriver::finishFailed(std::string& errorText) const
{
    storeError(errorText, kTextFinishFailed);
    return 0;
}

int CDRDriver::GetModePage(std::uint8_t page, std::span<std::uint8_t> buffer, ModeHeader* header,
                           BlockDescriptor* blockDescriptor)
{
    std::vector<std::uint8_t> reply(buffer.size() + kModeSenseExtra, 0);
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    if (receive(cdb::modeSense10(page, static_cast<std::uint16_t>(reply.size())), reply) != kCommandGood)
        return 1;
    const std::size_t modeDataLength = base::getBe16(reply, 0);
    const std::size_t blockDescriptorLength = base::getBe16(reply, 6);
    if (header)
        std::copy_n(reply.begin(), kModeHeaderLength, header->begin());
    if (blockDescriptor) {
        blockDescriptor->fill(0);
        if (blockDescriptorLength >= 8)
            std::copy_n(reply.begin() + kModeHeaderLength, 8, blockDescriptor->begin());
    }
    if (modeDataLength <= blockDescriptorLength + 6)
        return 1;  // no page data
    const std::size_t pageStart = kModeHeaderLength + blockDescriptorLength;
    if (pageStart + 2 > reply.size())
        return 1;  // a descriptor length that points past the reply
    const std::size_t pageLength = std::min<std::size_t>(
        {static_cast<std::size_t>(reply[pageStart + 1]) + 2, buffer.size(), reply.size() - pageStart});
    std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(pageStart), pageLength, buffer.begin());
    return 0;
}

int CDRDriver::SetModePage(std::span<const std::uint8_t> page, const ModeHeader& header,
                           const BlockDescriptor* blockDescriptor)
{
    if (page.size() < 2)
        return 1;
    const std::size_t pageLength = std::min<std::size_t>(static_cast<std::size_t>(page[1]) + 2, page.size());
    std::vector<std::uint8_t> list(header.begin(), header.end());
    list[0] = list[1] = 0;                 // mode data length
    list[4] = list[5] = list[6] = 0;
    list[7] = blockDescriptor ? 8 : 0;     // block descriptor length
    if (blockDescriptor)
        list.insert(list.end(), blockDescriptor->begin(), blockDescriptor->end());
    list.insert(list.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(pageLength));
    return send(cdb::modeSelect10(static_cast<std::uint16_t>(list.size())), list) == kCommandGood ? 0 : 1;
}

int CDRDriver::SetSpeed(int factor) { return receive(cdb::setCdSpeed(factor), {}) == kCommandGood ? 1 : 0; }

int CDRDriver::ReadSessionInfo()
{
    std::array<std::uint8_t, cdb::kDiscInformationLength> info{};
    if (receive(cdb::readDiscInformation(), info) != kCommandGood)
        return 0;
    session_.leadInStart = disc::Msf(info[17], info[18], info[19]);
    if (session_.leadInStart.lba() < kFramesTo80Minutes) {
        session_.leadInLength = disc::kLeadInFrames;
        session_.leadOutLength = disc::kLeadOutFrames;
    } else {
        session_.leadInLength = kFramesTo100Minutes - session_.leadInStart.lba();
        session_.leadOutLength = disc::kLongLeadOutFrames;
    }
    return 1;
}

int CDRDriver::ReadDiscStatus(int& blank, std::int32_t& capacity)
{
    std::array<std::uint8_t, cdb::kDiscInformationLength> info{};
    if (receive(cdb::readDiscInformation(), info) != kCommandGood)
        return 0;
    blank = (info[2] & 0x03) == 0 ? 1 : 0;
    capacity = 0;
    if (!(info[21] == 0xFF && info[22] == 0xFF && info[23] == 0xFF))
        capacity = disc::Msf(info[21], info[22], info[23]).lba() - 150;
    return 1;
}

int CDRDriver::PowerCalibration() { return receive(cdb::sendOpcInformation(), {}); }

int CDRDriver::ReadNextWritableAddress(std::int32_t& address)
{
    std::array<std::uint8_t, cdb::kTrackInformationLength> info{};
    address = 0;
    if (receive(cdb::readTrackInformation(), info) != kCommandGood)
        return 0;
    const bool blankTrack = (info[6] & 0x40) != 0;
    const bool addressValid = (info[7] & 0x01) != 0;
    const bool otherMode = (info[6] & (0x80 | 0x20 | 0x10)) != 0;  // RT, Packet, FP
    if (blankTrack && addressValid && !otherMode)
        address = static_cast<std::int32_t>(base::getBe32(info, 12));
    return 1;
}

int CDRDriver::Blank(bool full, int* commandResult)
{
    const int result = receive(cdb::blank(full), {});
    if (commandResult)
        *commandResult = result;
    if (result == kCommandCheckCondition)
        logSense();
    return result == kCommandGood ? 1 : 0;
}

// --- writing -------------------------------------------------------------------

int CDRDriver::writeBlockGroup(std::int32_t lba, const std::uint8_t* data, std::size_t bytes, std::uint16_t blocks,
                               const base::ManualResetEvent& stop)
{
    return sendWhileBusy(cdb::write10(lba, blocks), std::span<const std::uint8_t>(data, bytes), stop);
}

int CDRDriver::sendWhileBusy(const CommandBlock& command, std::span<const std::uint8_t> dataOut,
                             const base::ManualResetEvent& stop)
{
    for (;;) {
        if (stop.isSet())
            return 0;
        const int result = send(command, dataOut);
        if (result == kCommandGood)
            return 1;
        if (result != kCommandCheckCondition)
            return 0;
        if (!lastSense().isWriteInProgress()) {
            logSense();
            return 0;
        }
        // A recorder that stays busy must not hold the burn for ever: a
        // cancel ends the wait.
        if (pacer_->pause(std::chrono::milliseconds(100), &stop))
            return 0;
    }
}

} // namespace driver
