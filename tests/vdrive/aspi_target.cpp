/*
 * Sends SCSI commands to a virtual drive through the dynamically loaded ASPI manager library,
 * which is opened once per process. The constructor configures the manager with a drive ini file.
 * Each execute fills an SRB, waits on an eventfd for completion and turns the block's status into
 * a ScsiResult. The destructor deconfigures the manager again. Every instance shares the one
 * manager, so the configuration an instance sets stays in force until that instance is destroyed.
 */
#include "aspi_target.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "base/aspi_srb.h"

namespace mmctest {

namespace {

struct Manager {
    aspi::SendASPI32CommandFunction send = nullptr;
    aspi::ConfigureFunction configure = nullptr;
};

// The library stays loaded for the test program's life, as in the program.
const Manager& manager()
{
    // Function-local static: the library is loaded on first use; if dlopen fails, the exception
    // carries the loader's message, and a later call tries again.
    static const Manager loaded = [] {
        void* library = ::dlopen(SONATRIX_ASPI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw std::runtime_error(::dlerror());
        Manager m;
        m.send = reinterpret_cast<aspi::SendASPI32CommandFunction>(::dlsym(library, aspi::kSendCommandName));
        m.configure = reinterpret_cast<aspi::ConfigureFunction>(::dlsym(library, aspi::kConfigureName));
        return m;
    }();
    return loaded;
}

} // namespace

AspiTarget::AspiTarget(const std::filesystem::path& configuration, int target)
    : target_(target), event_(::eventfd(0, EFD_CLOEXEC))
{
    manager().configure(configuration.c_str());
}

AspiTarget::~AspiTarget()
{
    // The manager lets go of the drives (and their files) now, not at the next test.
    manager().configure(nullptr);
    ::close(event_);
}

base::ScsiResult AspiTarget::execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                                     std::span<std::uint8_t> buffer)
{
    aspi::SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    srb.SRB_Target = static_cast<aspi::BYTE>(target_);
    // A None direction still carries the IN flag, but with BufLen 0 and no pointer no data moves.
    srb.SRB_Flags = aspi::SRB_EVENT_NOTIFY | aspi::SRB_ENABLE_RESIDUAL_COUNT
        | (direction == base::DataDirection::Out ? aspi::SRB_DIR_OUT : aspi::SRB_DIR_IN);
    if (direction != base::DataDirection::None) {
        srb.SRB_BufLen = static_cast<aspi::DWORD>(buffer.size());
        srb.SRB_BufPointer = buffer.empty() ? nullptr : buffer.data();
    }
    srb.SRB_SenseLen = aspi::SENSE_LEN;
    // A CDB longer than the block's CDB field is cut to fit that field.
    srb.SRB_CDBLen = static_cast<aspi::BYTE>(std::min<std::size_t>(cdb.size(), sizeof srb.CDBByte));
    std::copy_n(cdb.begin(), srb.SRB_CDBLen, srb.CDBByte);
    srb.SRB_PostProc = aspi::eventHandle(event_);
    // Only a pending request is waited for; poll with timeout -1 blocks until the manager has
    // signalled the eventfd.
    if (manager().send(&srb) == aspi::SS_PENDING) {
        pollfd p{event_, POLLIN, 0};
        ::poll(&p, 1, -1);
    }
    std::uint64_t count = 0;
    // Reading resets the eventfd counter to 0, so the next command starts from a clean counter.
    [[maybe_unused]] auto n = ::read(event_, &count, sizeof count);

    base::ScsiResult result;
    // The load goes through atomic_ref because the manager may write the status from another
    // thread.
    aspi::BYTE status = std::atomic_ref<aspi::BYTE>(srb.SRB_Status).load();
    if (status == aspi::SS_COMP) {
        // With residual counting on, SRB_BufLen comes back holding the bytes not moved; for
        // example, a 36-byte buffer with a residual of 4 gives 32 transferred.
        result.transferred = buffer.size() - srb.SRB_BufLen;
    } else if (status == aspi::SS_ERR && srb.SRB_TargStat == aspi::STATUS_CHKCOND) {
        result.status = base::kStatusCheckCondition;
        std::copy_n(srb.SenseArea, aspi::SENSE_LEN, result.sense.begin());
        result.senseLength = aspi::SENSE_LEN;
    } else {
        result.status = 0xFF; // the request block failed: no status from the target
    }
    return result;
}

} // namespace mmctest
