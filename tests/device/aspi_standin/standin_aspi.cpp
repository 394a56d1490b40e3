// A stand-in ASPI manager for transport tests. Compile-time switches make
// the variants: missing entry points, a failing or empty adapter list, many
// devices, a device whose INQUIRY fails.
#include <cstdint>
#include <cstring>

#include <unistd.h>

#include "base/aspi_srb.h"

#ifndef STANDIN_INFO_STATUS
// Goes into bits 8 to 15 of GetASPI32SupportInfo's result; the adapter count fills the low byte.
#define STANDIN_INFO_STATUS 0x01
#endif
#ifndef STANDIN_ADAPTERS
// Reported both by GetASPI32SupportInfo and as HA_Count in the adapter inquiry.
#define STANDIN_ADAPTERS 1
#endif
#ifndef STANDIN_TARGETS_BYTE
// Copied into HA_Unique[3] of each adapter inquiry answer.
#define STANDIN_TARGETS_BYTE 0
#endif
#ifndef STANDIN_CD_TARGETS
// Targets 0 to 3 at LUN 0 report themselves as CD-ROM devices.
#define STANDIN_CD_TARGETS 4
#endif
#ifndef STANDIN_FAILING_INQUIRY_TARGET
// The INQUIRY to this target fails with a selection timeout. A negative value turns the failure
// off.
#define STANDIN_FAILING_INQUIRY_TARGET 1
#endif
#ifndef STANDIN_DISK_TARGET
// This target at LUN 0 is found with device type 0x00, not a CD-ROM type.
#define STANDIN_DISK_TARGET 5
#endif

// extern "C" keeps the names unmangled and default visibility exports them, so they can be looked
// up by name in the shared library.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFailingInquiryTarget = STANDIN_FAILING_INQUIRY_TARGET;
// Holds a copy of the last execute request, and requestCount counts those requests. Adapter
// inquiries and device type queries change neither.
aspi::SRB_ExecSCSICmd lastRequest{};
std::uint32_t requestCount = 0;

// Byte 0 = 0x05 is the SCSI type for a CD/DVD device; vendor, product and revision sit at bytes 8,
// 16 and 32. The product's digits at 12 and 14 become the adapter and target, so adapter 0 target
// 3 gives "ASPI DRIVE H0T3 ". At most 100 bytes are copied.
[[maybe_unused]] void answerInquiry(aspi::SRB_ExecSCSICmd& srb)
{
    std::uint8_t data[100] = {};
    data[0] = 0x05;
    std::memcpy(data + 8, "STANDIN ", 8);
    char product[17];
    std::memcpy(product, "ASPI DRIVE H0T0 ", 17);
    product[12] = static_cast<char>('0' + srb.SRB_HaId);
    product[14] = static_cast<char>('0' + srb.SRB_Target);
    std::memcpy(data + 16, product, 16);
    std::memcpy(data + 32, "0.9 ", 4);
    std::memcpy(srb.SRB_BufPointer, data, srb.SRB_BufLen < 100 ? srb.SRB_BufLen : 100);
}

[[maybe_unused]] void answerModeSense(aspi::SRB_ExecSCSICmd& srb)
{
    // The whole buffer is zeroed first. Byte 1 gives 28 as the mode data length, and page 0x2A of
    // length 20 starts after the 8-byte MODE SENSE(10) header.
    std::memset(srb.SRB_BufPointer, 0, srb.SRB_BufLen);
    std::uint8_t* d = srb.SRB_BufPointer;
    d[1] = 28;
    d[8] = 0x2A;
    d[9] = 20;
    d[8 + 3] = (srb.SRB_Target % 2 == 0) ? 0x01 : 0x00; // even targets write CD-R
}

// Sets the status, then, only if the caller asked for event notification, writes an 8-byte count
// of 1 to the descriptor aspi::eventDescriptor gives for SRB_PostProc; the write's result is
// ignored.
[[maybe_unused]] void finish(aspi::SRB_ExecSCSICmd& srb, aspi::BYTE status)
{
    srb.SRB_Status = status;
    if (srb.SRB_Flags & aspi::SRB_EVENT_NOTIFY) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(aspi::eventDescriptor(srb.SRB_PostProc), &one, sizeof one);
    }
}

} // namespace

#ifndef STANDIN_NO_INFO
EXPORT aspi::DWORD GetASPI32SupportInfo()
{
    // With the defaults this gives 0x01 << 8 | 1 = 0x0101.
    return static_cast<aspi::DWORD>(STANDIN_INFO_STATUS) << 8 | STANDIN_ADAPTERS;
}
#endif

#ifndef STANDIN_NO_SEND
// Adapter inquiry and device type requests are answered at once. Everything else is taken as an
// execute request and dispatched on its CDB opcode; the status is already final when SS_PENDING is
// returned.
EXPORT aspi::DWORD SendASPI32Command(void* request)
{
    auto* header = static_cast<aspi::SRB_Header*>(request);
    if (header->SRB_Cmd == aspi::SC_HA_INQUIRY) {
        auto* srb = static_cast<aspi::SRB_HAInquiry*>(request);
        srb->HA_Count = STANDIN_ADAPTERS;
        srb->HA_Unique[3] = STANDIN_TARGETS_BYTE;
        srb->SRB_Status = aspi::SS_COMP;
        return aspi::SS_COMP;
    }
    if (header->SRB_Cmd == aspi::SC_GET_DEV_TYPE) {
        auto* srb = static_cast<aspi::SRB_GDEVBlock*>(request);
        // Any other target or LUN, including the disk target at another LUN, gets SS_NO_DEVICE.
        bool cd = srb->SRB_Target < STANDIN_CD_TARGETS && srb->SRB_Lun == 0;
        bool disk = srb->SRB_Target == STANDIN_DISK_TARGET && srb->SRB_Lun == 0;
        srb->SRB_DeviceType = cd ? aspi::DTYPE_CDROM : 0x00;
        srb->SRB_Status = cd || disk ? aspi::SS_COMP : aspi::SS_NO_DEVICE;
        return srb->SRB_Status;
    }
    auto* srb = static_cast<aspi::SRB_ExecSCSICmd*>(request);
    // The copy is taken before the status is changed, so it holds the request as the caller filled
    // it.
    lastRequest = *srb;
    ++requestCount;
    srb->SRB_Status = aspi::SS_PENDING;
    switch (srb->CDBByte[0]) {
    // 0x12 is INQUIRY, 0x5A MODE SENSE(10) and 0x1B START STOP UNIT.
    case 0x12:
        if (kFailingInquiryTarget >= 0 && srb->SRB_Target == kFailingInquiryTarget) {
            srb->SRB_HaStat = aspi::HASTAT_SEL_TO;
            finish(*srb, aspi::SS_ERR);
            break;
        }
        answerInquiry(*srb);
        finish(*srb, aspi::SS_COMP);
        break;
    case 0x5A:
        answerModeSense(*srb);
        finish(*srb, aspi::SS_COMP);
        break;
    case 0x1B: // answered at once, without pending
        srb->SRB_Status = aspi::SS_COMP;
        return aspi::SS_COMP;
    default: // CHECK CONDITION, ILLEGAL REQUEST / INVALID COMMAND OPERATION CODE
        srb->SRB_TargStat = aspi::STATUS_CHKCOND;
        std::memset(srb->SenseArea, 0, sizeof srb->SenseArea);
        // Fixed-format sense data: sense key 0x05 in byte 2, additional length 10 in byte 7, and
        // ASC 0x20 with ASCQ 0 in bytes 12 and 13.
        srb->SenseArea[0] = 0x70;
        srb->SenseArea[2] = 0x05;
        srb->SenseArea[7] = 10;
        srb->SenseArea[12] = 0x20;
        srb->SenseArea[13] = 0x00;
        finish(*srb, aspi::SS_ERR);
        break;
    }
    // Returned even though finish has already set the final status, so a caller that polls or
    // waits sees the answer at once.
    return aspi::SS_PENDING;
}
#endif

// For the tests: the last execute request as the transport filled it.
EXPORT std::uint32_t StandInLastRequest(aspi::SRB_ExecSCSICmd* copy)
{
    *copy = lastRequest;
    // Before any execute request, the copy is the zero-initialized request and the count is 0.
    return requestCount;
}
