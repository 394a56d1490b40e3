#include "device/aspi_transport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/writable_dirs.h"
#include "device/device_messages.h"
#include "device/mode_page.h"

namespace device {

namespace {

constexpr int kLunsPerTarget = 8;

// The request block slot of a CDB length; -1 for a length ASPI requests here do not carry.
int requestSlot(std::size_t cdbLength)
{
    switch (cdbLength) {
    case 6: return 0;
    case 10: return 1;
    case 12: return 2;
    default: return -1;
    }
}

aspi::BYTE requestStatus(aspi::BYTE& status)
{
    return std::atomic_ref<aspi::BYTE>(status).load(std::memory_order_acquire);
}

} // namespace

AspiTransport::AspiTransport(TransportSettings settings, base::Prompter& prompter, const base::TextLookup& texts)
    : ScsiTransport(std::move(settings), false), prompter_(prompter), texts_(texts)
{
}

std::filesystem::path aspiLibraryPath(const TransportSettings& settings)
{
    if (!settings.aspiLibrary.empty())
        return settings.aspiLibrary;
    // Beside the program in a build tree; in an installed tree under the
    // library directory of the prefix (lib/sonatrix, or lib/<multiarch>/sonatrix
    // in a Debian package).
    const std::filesystem::path program = base::programDirectory();
    const std::filesystem::path beside = program / aspi::kManagerFileName;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec))
        return beside;
    for (const char* libraryDir : {SONATRIX_INSTALL_LIBDIR, "lib"}) {
        std::filesystem::path installed = program / ".." / libraryDir / "sonatrix" / aspi::kManagerFileName;
        if (std::filesystem::exists(installed, ec))
            return installed.lexically_normal();
    }
    return beside;
}

void AspiTransport::showInformation(int messageId)
{
    prompter_.ask(texts_.text(messageId), "Sonatrix", base::Buttons::Ok, base::Icon::Information);
}

bool AspiTransport::loadManager()
{
    if (library_.isLoaded())
        return true;
    if (!library_.load(libraryPath()))
        return false;
    auto configure = reinterpret_cast<aspi::ConfigureFunction>(library_.symbol(aspi::kConfigureName));
    if (configure && !settings().virtualDriveConfiguration.empty())
        configure(settings().virtualDriveConfiguration.c_str());
    return true;
}

int AspiTransport::Init(int deviceIndex, int useWriterTable)
{
    setUseWriterTable(useWriterTable);
    if (!loadManager()) {
        showInformation(kTextAspiNotSetUp);
        return 0;
    }
    sendCommand_ = reinterpret_cast<aspi::SendASPI32CommandFunction>(library_.symbol(aspi::kSendCommandName));
    if (!sendCommand_) {
        showInformation(kTextAspiNoSendCommand);
        return 0;
    }
    getSupportInfo_ = reinterpret_cast<aspi::GetASPI32SupportInfoFunction>(library_.symbol(aspi::kGetSupportInfoName));
    if (!getSupportInfo_) {
        showInformation(kTextAspiNoSupportInfo);
        return 0;
    }
    if (!scan()) {
        showInformation(kTextCdRomListError);
        return 0;
    }
    if (writers().empty()) {
        showInformation(kTextNoCdWriter);
        return 0;
    }
    setCurrentIndex(indexInTable(deviceIndex));
    return 1;
}

bool AspiTransport::scan()
{
    aspi::DWORD info = getSupportInfo_();
    auto status = static_cast<aspi::BYTE>(info >> 8);
    int adapters = static_cast<int>(info & 0xFF);
    if (status != aspi::SS_COMP && status != aspi::SS_NO_ADAPTERS)
        return false;
    clearTables();
    for (int ha = 0; ha < adapters; ++ha) {
        aspi::SRB_HAInquiry inquiry{};
        inquiry.SRB_Cmd = aspi::SC_HA_INQUIRY;
        inquiry.SRB_HaId = static_cast<aspi::BYTE>(ha);
        sendCommand_(&inquiry);
        if (requestStatus(inquiry.SRB_Status) != aspi::SS_COMP)
            continue;
        int targets = inquiry.HA_Unique[3] == 0 ? 8 : inquiry.HA_Unique[3];
        for (int target = 0; target < targets; ++target)
            for (int lun = 0; lun < kLunsPerTarget; ++lun) {
                if (devices().size() >= kDeviceTableSize)
                    return true; // the table is full: further devices are not listed
                scanTarget(ha, target, lun);
            }
    }
    return true;
}

void AspiTransport::scanTarget(int hostAdapter, int target, int lun)
{
    aspi::SRB_GDEVBlock type{};
    type.SRB_Cmd = aspi::SC_GET_DEV_TYPE;
    type.SRB_HaId = static_cast<aspi::BYTE>(hostAdapter);
    type.SRB_Target = static_cast<aspi::BYTE>(target);
    type.SRB_Lun = static_cast<aspi::BYTE>(lun);
    sendCommand_(&type);
    if (requestStatus(type.SRB_Status) != aspi::SS_COMP || type.SRB_DeviceType != aspi::DTYPE_CDROM)
        return;
    Address address{hostAdapter, target, lun};
    std::array<std::uint8_t, kInquiryLength> inquiry{};
    if (execute(address, inquiryCdb(), {}, inquiry) != kSendGood)
        return;
    DeviceEntry entry;
    entry.hostAdapter = hostAdapter;
    entry.target = target;
    entry.lun = lun;
    copyInquiryTexts(inquiry, entry);
    CommandSender send = [&](auto cdb, auto out, auto in) { return execute(address, cdb, out, in); };
    clearUnitAttention(send, [this] { return lastSenseKey(); });
    entry.writer = queryWriterFlag(send);
    addDevice(entry);
}

int AspiTransport::execute(const Address& address, std::span<const std::uint8_t> cdb,
                           std::span<const std::uint8_t> dataOut, std::span<std::uint8_t> dataIn)
{
    int slot = requestSlot(cdb.size());
    if (slot < 0 || !sendCommand_)
        return kSendFailed;
    if (!done_.valid())
        return kSendFailed;
    aspi::SRB_ExecSCSICmd& srb = requests_[static_cast<std::size_t>(slot)];
    srb = aspi::SRB_ExecSCSICmd{};
    srb.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = static_cast<aspi::BYTE>(address.hostAdapter);
    srb.SRB_Target = static_cast<aspi::BYTE>(address.target);
    srb.SRB_Lun = static_cast<aspi::BYTE>(address.lun);
    if (!dataOut.empty()) {
        srb.SRB_Flags = aspi::SRB_DIR_OUT | aspi::SRB_EVENT_NOTIFY;
        srb.SRB_BufLen = static_cast<aspi::DWORD>(dataOut.size());
        // The manager only reads an output buffer.
        srb.SRB_BufPointer = const_cast<std::uint8_t*>(dataOut.data());
    } else {
        srb.SRB_Flags = aspi::SRB_DIR_IN | aspi::SRB_EVENT_NOTIFY;
        srb.SRB_BufLen = static_cast<aspi::DWORD>(dataIn.size());
        srb.SRB_BufPointer = dataIn.empty() ? nullptr : dataIn.data();
    }
    srb.SRB_SenseLen = static_cast<aspi::BYTE>(kSenseLength);
    srb.SRB_CDBLen = static_cast<aspi::BYTE>(cdb.size());
    srb.SRB_PostProc = aspi::eventHandle(done_.fd());
    std::copy(cdb.begin(), cdb.end(), srb.CDBByte);

    // The event is clear between commands: it is reset after every one.
    if (sendCommand_(&srb) == aspi::SS_PENDING)
        done_.wait();
    done_.reset();

    aspi::BYTE status = requestStatus(srb.SRB_Status);
    if (status == aspi::SS_ERR && srb.SRB_TargStat == aspi::STATUS_CHKCOND) {
        storeSense(std::span<const std::uint8_t>(srb.SenseArea, kSenseLength));
        return kSendCheckCondition;
    }
    return status == aspi::SS_COMP ? kSendGood : kSendFailed;
}

int AspiTransport::SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                               std::span<std::uint8_t> dataIn)
{
    if (devices().empty())
        return kSendNoDevice;
    const DeviceEntry* entry = currentEntry();
    if (!entry)
        return kSendFailed;
    return execute({entry->hostAdapter, entry->target, entry->lun}, cdb, dataOut, dataIn);
}

int AspiTransport::SelectDevice(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tableInUse().size())
        return 0;
    setCurrentIndex(index);
    return 1;
}

} // namespace device
