#pragma once
#include <cstdint>

// The ASPI for Win32 programming interface as Sonatrix's ASPI manager
// exports it: the two entry points, the SCSI request block (SRB) records in
// the published field order and packing, and their codes. Integers are in
// the machine's byte order, as in the published interface; pointers have the
// machine's width.
//
// Event notification: with SRB_EVENT_NOTIFY, SRB_PostProc carries an event
// handle. On this platform an event handle is the file descriptor of an
// eventfd, stored in the handle's value (see eventHandle()). The manager
// signals it by adding 1 when the request is done; the caller waits until the
// descriptor is readable. With SRB_POSTING, SRB_PostProc is a function
// void(void* srb) that the manager calls when the request is done.
namespace aspi {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

// Command codes.
inline constexpr BYTE SC_HA_INQUIRY = 0x00;
inline constexpr BYTE SC_GET_DEV_TYPE = 0x01;
inline constexpr BYTE SC_EXEC_SCSI_CMD = 0x02;
inline constexpr BYTE SC_ABORT_SRB = 0x03;
inline constexpr BYTE SC_RESET_DEV = 0x04;

// SRB status.
inline constexpr BYTE SS_PENDING = 0x00;
inline constexpr BYTE SS_COMP = 0x01;
inline constexpr BYTE SS_ABORTED = 0x02;
inline constexpr BYTE SS_ABORT_FAIL = 0x03;
inline constexpr BYTE SS_ERR = 0x04;
inline constexpr BYTE SS_INVALID_CMD = 0x80;
inline constexpr BYTE SS_INVALID_HA = 0x81;
inline constexpr BYTE SS_NO_DEVICE = 0x82;
inline constexpr BYTE SS_INVALID_SRB = 0xE0;
inline constexpr BYTE SS_FAILED_INIT = 0xE4;
inline constexpr BYTE SS_ASPI_IS_BUSY = 0xE5;
inline constexpr BYTE SS_BUFFER_TO_BIG = 0xE6;
inline constexpr BYTE SS_NO_ADAPTERS = 0xE8;

// Host adapter status.
inline constexpr BYTE HASTAT_OK = 0x00;
inline constexpr BYTE HASTAT_SEL_TO = 0x11;

// SRB flags.
inline constexpr BYTE SRB_POSTING = 0x01;
inline constexpr BYTE SRB_ENABLE_RESIDUAL_COUNT = 0x04;
inline constexpr BYTE SRB_DIR_IN = 0x08;
inline constexpr BYTE SRB_DIR_OUT = 0x10;
inline constexpr BYTE SRB_EVENT_NOTIFY = 0x40;

// Target status of a command that ended in CHECK CONDITION.
inline constexpr BYTE STATUS_CHKCOND = 0x02;

// Peripheral device type of a CD-ROM device.
inline constexpr BYTE DTYPE_CDROM = 0x05;

inline constexpr int SENSE_LEN = 14;

#pragma pack(push, 1)

// Fields common to every SRB.
struct SRB_Header {
    BYTE SRB_Cmd;
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
};

struct SRB_HAInquiry {
    BYTE SRB_Cmd;     // SC_HA_INQUIRY
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE HA_Count;    // number of host adapters
    BYTE HA_SCSI_ID;  // the adapter's own SCSI id
    BYTE HA_ManagerId[16];
    BYTE HA_Identifier[16];
    BYTE HA_Unique[16]; // [0-1] buffer alignment mask, [2] flags, [3] targets (0 = 8), [4-7] max transfer
    WORD HA_Rsvd1;
};

struct SRB_GDEVBlock {
    BYTE SRB_Cmd;     // SC_GET_DEV_TYPE
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    BYTE SRB_DeviceType;
    BYTE SRB_Rsvd1;
};

struct SRB_ExecSCSICmd {
    BYTE SRB_Cmd;     // SC_EXEC_SCSI_CMD
    BYTE SRB_Status;
    BYTE SRB_HaId;
    BYTE SRB_Flags;
    DWORD SRB_Hdr_Rsvd;
    BYTE SRB_Target;
    BYTE SRB_Lun;
    WORD SRB_Rsvd1;
    DWORD SRB_BufLen;
    BYTE* SRB_BufPointer;
    BYTE SRB_SenseLen;
    BYTE SRB_CDBLen;
    BYTE SRB_HaStat;
    BYTE SRB_TargStat;
    void* SRB_PostProc;
    BYTE SRB_Rsvd2[20];
    BYTE CDBByte[16];
    BYTE SenseArea[SENSE_LEN + 2];
};

#pragma pack(pop)

static_assert(sizeof(SRB_HAInquiry) == 60);
static_assert(sizeof(SRB_GDEVBlock) == 12);
static_assert(sizeof(SRB_ExecSCSICmd) == 72 + 2 * sizeof(void*));

// An eventfd descriptor carried as an event handle, and back.
inline void* eventHandle(int eventFd)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(eventFd));
}
inline int eventDescriptor(void* handle)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

// The entry points, as looked up by name.
using GetASPI32SupportInfoFunction = DWORD (*)();
using SendASPI32CommandFunction = DWORD (*)(void* srb);

inline constexpr const char* kGetSupportInfoName = "GetASPI32SupportInfo";
inline constexpr const char* kSendCommandName = "SendASPI32Command";
// Optional: names the virtual-drive configuration file before the first use.
using ConfigureFunction = DWORD (*)(const char* configurationFile);
inline constexpr const char* kConfigureName = "SonatrixASPIConfigure";

// The file name of Sonatrix's ASPI manager.
inline constexpr const char* kManagerFileName = "libsonatrix_aspi.so";

} // namespace aspi
