#include "device/scsi_transport.h"

#include <algorithm>
#include <utility>

namespace device {

ScsiTransport::ScsiTransport(TransportSettings settings, bool isPassThrough)
    : settings_(std::move(settings)), isPassThrough_(isPassThrough)
{
}

int ScsiTransport::Eject()
{
    return SendCommand(ejectCdb(), {}, {}) == kSendGood ? 1 : 0;
}

int ScsiTransport::StopUnit()
{
    return SendCommand(stopUnitCdb(), {}, {}) == kSendGood ? 1 : 0;
}

int ScsiTransport::PlayAudio(std::uint32_t startLba, std::uint32_t endLba)
{
    return SendCommand(playAudioCdb(startLba, endLba), {}, {}) == kSendGood ? 1 : 0;
}

int ScsiTransport::ReadCdda(const CddaReadRequest& request)
{
    const DeviceEntry* entry = currentEntry();
    int lun = entry ? entry->lun : 0;
    Cdb cdb = readCddaCdb(settings_.cdRomType, lun, request.startLba, request.blockCount);
    if (readsWithRead10(settings_.cdRomType)) {
        auto parameters = audioBlockLengthParameters();
        if (SendCommand(modeSelect10Cdb(static_cast<std::uint16_t>(parameters.size())), parameters, {}) != kSendGood)
            return 0;
    }
    return SendCommand(cdb, {}, request.buffer) == kSendGood ? 1 : 0;
}

int ScsiTransport::ReadToc(int msf, std::span<std::uint8_t, kTocBufferLength> buffer)
{
    std::fill(buffer.begin(), buffer.end(), 0);
    return SendCommand(readTocCdb(msf), {}, buffer) == kSendGood ? 1 : 0;
}

void ScsiTransport::GetSense(std::span<std::uint8_t, kSenseLength> out) const
{
    std::copy(sense_.begin(), sense_.end(), out.begin());
}

const DeviceEntry* ScsiTransport::currentEntry() const
{
    const auto& table = tableInUse();
    if (currentIndex_ < 0 || static_cast<std::size_t>(currentIndex_) >= table.size())
        return nullptr;
    return &table[static_cast<std::size_t>(currentIndex_)];
}

void ScsiTransport::clearTables()
{
    devices_.clear();
    writers_.clear();
}

bool ScsiTransport::addDevice(const DeviceEntry& entry)
{
    if (devices_.size() >= kDeviceTableSize)
        return false;
    devices_.push_back(entry);
    if (entry.writer && writers_.size() < kDeviceTableSize)
        writers_.push_back(entry);
    return true;
}

int ScsiTransport::indexInTable(int deviceIndex) const
{
    return deviceIndex >= 0 && static_cast<std::size_t>(deviceIndex) < tableInUse().size() ? deviceIndex : 0;
}

void ScsiTransport::storeSense(std::span<const std::uint8_t> sense)
{
    // A CHECK CONDITION that came without sense bytes leaves no stale sense
    // of an earlier command behind (a "write in progress" retried for ever).
    sense_.fill(0);
    std::size_t n = std::min(sense.size(), sense_.size());
    std::copy_n(sense.begin(), n, sense_.begin());
}

} // namespace device
