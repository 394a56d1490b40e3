#include "device/pass_through_transport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "device/command_timeouts.h"
#include "device/mode_page.h"

namespace device {

namespace {

constexpr std::uint8_t kStatusGood = 0x00;
constexpr std::uint8_t kStatusCheckCondition = 0x02;

// A host or driver error means the command did not complete normally.
bool transportError(const SgIoRequest& request)
{
    return request.hostStatus != 0 || (request.driverStatus & 0x07) != 0;
}

} // namespace

PassThroughTransport::PassThroughTransport(TransportSettings settings, std::unique_ptr<PassThroughPort> port)
    : ScsiTransport(std::move(settings), true), port_(std::move(port))
{
}

SgIoRequest PassThroughTransport::buildRequest(std::span<const std::uint8_t> cdb,
                                               std::span<const std::uint8_t> dataOut, std::span<std::uint8_t> dataIn)
{
    SgIoRequest request;
    request.cdb.assign(cdb.begin(), cdb.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(cdb.size(), 16)));
    if (!dataOut.empty()) {
        request.direction = SgDirection::ToDevice;
        request.dataOut = dataOut;
    } else if (!dataIn.empty()) {
        request.direction = SgDirection::FromDevice;
        request.dataIn = dataIn;
    }
    request.senseCapacity = static_cast<std::uint8_t>(kSenseLength);
    request.timeoutMs = commandTimeoutMs(cdb);
    return request;
}

int PassThroughTransport::completion(const SgIoRequest& request)
{
    if (request.status == kStatusCheckCondition) {
        std::size_t n = std::min<std::size_t>(request.senseWritten, kSenseLength);
        storeSense(std::span(request.sense).first(n));
        return kSendCheckCondition;
    }
    if (request.status == kStatusGood && !transportError(request))
        return kSendGood;
    return kSendFailed;
}

int PassThroughTransport::sendOn(PassThroughHandle& handle, std::span<const std::uint8_t> cdb,
                                 std::span<const std::uint8_t> dataOut, std::span<std::uint8_t> dataIn)
{
    SgIoRequest request = buildRequest(cdb, dataOut, dataIn);
    if (!handle.execute(request))
        return kSendFailed;
    return completion(request);
}

int PassThroughTransport::SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                                      std::span<std::uint8_t> dataIn)
{
    if (!OpenDevice())
        return kSendFailed;
    return sendOn(*handle_, cdb, dataOut, dataIn);
}

int PassThroughTransport::readWithRetries(PassThroughHandle* handle, std::span<const std::uint8_t> cdb,
                                          std::span<std::uint8_t> dataIn)
{
    setReadRefusedByKernel(false);
    for (int attempt = 0; attempt < retryTimes(); ++attempt) {
        if (!handle)
            continue;
        SgIoRequest request = buildRequest(cdb, {}, dataIn);
        if (handle->execute(request) && completion(request) == kSendGood)
            return 1;
        if (request.systemError == EPERM) {
            setReadRefusedByKernel(true);
            return 0;
        }
    }
    return 0;
}

int PassThroughTransport::ReadCdda(const CddaReadRequest& request)
{
    const DeviceEntry* entry = currentEntry();
    Cdb cdb = readCddaCdb(settings().cdRomType, entry ? entry->lun : 0, request.startLba, request.blockCount);
    if (readsWithRead10(settings().cdRomType) && handle_) {
        auto parameters = audioBlockLengthParameters();
        sendOn(*handle_, modeSelect10Cdb(static_cast<std::uint16_t>(parameters.size())), parameters, {});
    }
    return readWithRetries(handle_.get(), cdb, request.buffer);
}

int PassThroughTransport::ReadToc(int msf, std::span<std::uint8_t, kTocBufferLength> buffer)
{
    std::fill(buffer.begin(), buffer.end(), 0);
    OpenDevice();
    return readWithRetries(handle_.get(), readTocCdb(msf), buffer);
}

std::unique_ptr<PassThroughHandle> PassThroughTransport::openPath(const std::string& path, bool* readOnly)
{
    if (path.empty())
        return nullptr;
    auto handle = port_->open(path, OpenMode::ReadWrite);
    if (!handle) {
        handle = port_->open(path, OpenMode::ReadOnly);
        if (handle && readOnly)
            *readOnly = true;
    }
    return handle;
}

void PassThroughTransport::identify(PassThroughHandle& handle, DeviceEntry& entry)
{
    std::array<std::uint8_t, kInquiryLength> inquiry{};
    ScsiAddress address;
    bool identified = false;
    for (int attempt = 0; attempt < retryTimes() && !identified; ++attempt) {
        inquiry.fill(0);
        SgIoRequest request = buildRequest(inquiryCdb(), {}, inquiry);
        identified = handle.execute(request) && handle.scsiAddress(address);
    }
    if (!identified)
        return;
    copyInquiryTexts(inquiry, entry);
    entry.hostAdapter = address.host;
    entry.target = address.target;
    entry.lun = address.lun;
    CommandSender send = [&](auto cdb, auto out, auto in) { return sendOn(handle, cdb, out, in); };
    clearUnitAttention(send, [this] { return lastSenseKey(); });
    entry.writer = queryWriterFlag(send);
}

int PassThroughTransport::Init(int deviceIndex, int useWriterTable)
{
    setUseWriterTable(useWriterTable);
    clearTables();
    std::vector<std::string> drives = port_->opticalDrives();
    if (drives.size() > kMaxDrives)
        drives.resize(kMaxDrives);
    if (drives.empty())
        return 0;
    CloseDevice();
    for (const auto& path : drives) {
        DeviceEntry entry;
        if (auto handle = openPath(path, &entry.readOnly)) {
            identify(*handle, entry);
            entry.devicePath = path;
        }
        addDevice(entry);
    }
    setCurrentIndex(indexInTable(deviceIndex));
    selectedIndex_ = currentIndex();
    return 1;
}

int PassThroughTransport::SelectDevice(int index)
{
    const auto& table = tableInUse();
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return 0;
    auto handle = openPath(table[static_cast<std::size_t>(index)].devicePath);
    if (!handle)
        return 0;
    handle_ = std::move(handle);
    setCurrentIndex(index);
    selectedIndex_ = index;
    return 1;
}

bool PassThroughTransport::OpenDevice()
{
    if (handle_)
        return true;
    if (const DeviceEntry* entry = currentEntry())
        handle_ = openPath(entry->devicePath);
    return handle_ != nullptr;
}

void PassThroughTransport::holdDevice()
{
    if (!hasOpenDevice())
        OpenDevice();
}

void PassThroughTransport::releaseDevice()
{
    if (hasOpenDevice())
        CloseDevice();
}

void PassThroughTransport::CloseDevice()
{
    handle_.reset();
}

} // namespace device
