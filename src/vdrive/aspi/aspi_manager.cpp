/*
 * Answers ASPI service requests for a set of SCSI targets that is loaded lazily through a loader
 * function and cached until configure() drops it. Adapter inquiries and device-type requests are
 * answered at once on the caller's thread. Execute-command requests are checked, then either run
 * directly on the caller's thread or queued for the worker thread. One mutex guards the
 * configuration, the cached set, the queue and the running_ and stopping_ flags. The condition
 * variable wakes the worker for new jobs and after each command. On completion the status is
 * stored last, and then an event or call-back tells the caller.
 */
#include "vdrive/aspi/aspi_manager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>

#include <unistd.h>

#include "base/byte_order.h"

namespace vdrive::aspi_manager {

namespace {

// The adapter reports this as its own id in HA_SCSI_ID, so targets use ids 0 to 6.
constexpr aspi::BYTE kAdapterScsiId = 7;
// This is written into bytes 4 to 7 of HA_Unique.
constexpr aspi::DWORD kMaxTransferLength = 0x00100000; // 1 MiB

void setStatus(aspi::BYTE& status, aspi::BYTE value)
{
    // The release store makes every field written earlier visible to a caller that polls
    // SRB_Status and sees the new value.
    std::atomic_ref<aspi::BYTE>(status).store(value, std::memory_order_release);
}

void copyText(aspi::BYTE (&field)[16], std::string_view text)
{
    std::memset(field, ' ', sizeof field);
    // The field is space-padded with no terminator, and longer text is cut at 16 bytes. For
    // example, "ASPI for WIN32" is 14 characters followed by 2 spaces.
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

} // namespace

int TargetSet::adapterCount() const
{
    // This is rounding-up division: 8 targets give (8 + 6) / 7 = 2 adapters, and 0 targets give 0.
    return static_cast<int>((targets_.size() + kTargetsPerAdapter - 1) / kTargetsPerAdapter);
}

base::ScsiTarget* TargetSet::at(int hostAdapter, int target, int lun) const
{
    if (hostAdapter < 0 || target < 0 || target >= kTargetsPerAdapter || lun != 0)
        return nullptr;
    // Targets are numbered densely across adapters, so adapter 1 target 2 is index 9. An index
    // past the end yields nullptr.
    std::size_t index = static_cast<std::size_t>(hostAdapter) * kTargetsPerAdapter + static_cast<std::size_t>(target);
    return index < targets_.size() ? targets_[index].get() : nullptr;
}

AspiManager::AspiManager(TargetLoader loadTargets) : loadTargets_(std::move(loadTargets))
{
    // The worker starts in the constructor body, after every member it uses has been constructed.
    worker_ = std::thread([this] { work(); });
}

AspiManager::~AspiManager()
{
    {
        std::lock_guard lock(mutex_);
        // stopping_ is set under the lock so the worker's wait cannot miss it. work() returns only
        // once the queue is empty, so jobs queued before destruction still run before the join.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void AspiManager::configure(std::optional<std::filesystem::path> configuration)
{
    std::lock_guard lock(mutex_);
    configuration_ = std::move(configuration);
    // The next call to targets() loads again. Queued jobs hold their own shared_ptr, so their
    // targets outlive the reset.
    targets_.reset();
}

std::shared_ptr<const TargetSet> AspiManager::targets()
{
    std::lock_guard lock(mutex_);
    if (!targets_)
        targets_ = std::make_shared<const TargetSet>(loadTargets_(configuration_));
    return targets_;
}

aspi::DWORD AspiManager::supportInfo()
{
    auto set = targets();
    if (set->isFailed())
        return static_cast<aspi::DWORD>(aspi::SS_FAILED_INIT) << 8;
    int adapters = std::min(set->adapterCount(), 255);
    aspi::BYTE status = adapters == 0 ? aspi::SS_NO_ADAPTERS : aspi::SS_COMP;
    return static_cast<aspi::DWORD>(status) << 8 | static_cast<aspi::DWORD>(adapters);
}

aspi::DWORD AspiManager::send(void* srb)
{
    if (!srb)
        return aspi::SS_INVALID_SRB;
    auto* header = static_cast<aspi::SRB_Header*>(srb);
    switch (header->SRB_Cmd) {
    case aspi::SC_HA_INQUIRY:
        return adapterInquiry(*static_cast<aspi::SRB_HAInquiry*>(srb));
    case aspi::SC_GET_DEV_TYPE:
        return deviceType(*static_cast<aspi::SRB_GDEVBlock*>(srb));
    case aspi::SC_EXEC_SCSI_CMD:
        return submit(*static_cast<aspi::SRB_ExecSCSICmd*>(srb));
    default:
        setStatus(header->SRB_Status, aspi::SS_INVALID_CMD);
        return aspi::SS_INVALID_CMD;
    }
}

aspi::DWORD AspiManager::adapterInquiry(aspi::SRB_HAInquiry& srb)
{
    auto set = targets();
    // With no adapters, an inquiry on adapter 0 still succeeds and reports HA_Count 0, so a caller
    // can learn that the bus is empty.
    if (srb.SRB_HaId >= set->adapterCount() && !(srb.SRB_HaId == 0 && set->adapterCount() == 0)) {
        setStatus(srb.SRB_Status, aspi::SS_INVALID_HA);
        return aspi::SS_INVALID_HA;
    }
    srb.HA_Count = static_cast<aspi::BYTE>(set->adapterCount());
    srb.HA_SCSI_ID = kAdapterScsiId;
    copyText(srb.HA_ManagerId, "ASPI for WIN32");
    copyText(srb.HA_Identifier, "SONATRIX VDRIVE");
    // HA_Unique is zeroed first, so only byte 3 and the little-endian length at bytes 4 to 7 are
    // set.
    std::memset(srb.HA_Unique, 0, sizeof srb.HA_Unique);
    srb.HA_Unique[3] = 8;
    base::putLe32(std::span<std::uint8_t>(srb.HA_Unique), 4, kMaxTransferLength);
    setStatus(srb.SRB_Status, aspi::SS_COMP);
    return aspi::SS_COMP;
}

aspi::DWORD AspiManager::deviceType(aspi::SRB_GDEVBlock& srb)
{
    auto set = targets();
    if (srb.SRB_HaId >= set->adapterCount()) {
        setStatus(srb.SRB_Status, aspi::SS_INVALID_HA);
        return aspi::SS_INVALID_HA;
    }
    if (!set->at(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun)) {
        setStatus(srb.SRB_Status, aspi::SS_NO_DEVICE);
        return aspi::SS_NO_DEVICE;
    }
    // Every present target is reported as a CD-ROM device.
    srb.SRB_DeviceType = aspi::DTYPE_CDROM;
    setStatus(srb.SRB_Status, aspi::SS_COMP);
    return aspi::SS_COMP;
}

aspi::DWORD AspiManager::submit(aspi::SRB_ExecSCSICmd& srb)
{
    auto set = targets();
    // SS_PENDING serves as a marker that no check has refused the request yet.
    aspi::BYTE refusal = aspi::SS_PENDING;
    base::ScsiTarget* target = nullptr;
    if (srb.SRB_HaId >= set->adapterCount())
        refusal = aspi::SS_INVALID_HA;
    else if (!(target = set->at(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun)))
        refusal = aspi::SS_NO_DEVICE;
    else if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > sizeof srb.CDBByte
             || (srb.SRB_BufLen > 0 && srb.SRB_BufPointer == nullptr)
             || (srb.SRB_Flags & (aspi::SRB_DIR_IN | aspi::SRB_DIR_OUT)) == (aspi::SRB_DIR_IN | aspi::SRB_DIR_OUT))
        refusal = aspi::SS_INVALID_SRB;
    if (refusal != aspi::SS_PENDING) {
        setStatus(srb.SRB_Status, refusal);
        return refusal;
    }
    // The caller sees SS_PENDING until complete() stores the final status.
    setStatus(srb.SRB_Status, aspi::SS_PENDING);
    std::unique_lock lock(mutex_);
    // This is the fast path: with the queue empty, nothing running and no posting requested, the
    // command runs on this thread and its final status is returned. runExclusively releases the
    // lock while it runs.
    if (jobs_.empty() && !running_ && !(srb.SRB_Flags & aspi::SRB_POSTING))
        return runExclusively(*target, srb, lock);
    // The job keeps the target set alive in case configure() drops it before the job runs.
    jobs_.push_back({&srb, std::move(set), target});
    lock.unlock();
    wake_.notify_one();
    return aspi::SS_PENDING;
}

aspi::BYTE AspiManager::runExclusively(base::ScsiTarget& target, aspi::SRB_ExecSCSICmd& srb,
                                       std::unique_lock<std::mutex>& lock)
{
    // While running_ is true, other submissions queue their jobs and the worker waits, even though
    // the lock is released during execution.
    running_ = true;
    lock.unlock();
    aspi::BYTE status = execute(target, srb);
    lock.lock();
    running_ = false;
    lock.unlock();
    // The worker may be waiting only on running_, so it must be woken after the flag is cleared.
    wake_.notify_all();
    return status;
}

void AspiManager::work()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || (!jobs_.empty() && !running_); });
        // The wait predicate allows an empty queue only when stopping, so this is the sole exit.
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        runExclusively(*job.target, *job.srb, lock);
    }
}

aspi::BYTE AspiManager::execute(base::ScsiTarget& target, aspi::SRB_ExecSCSICmd& srb)
{
    std::span<const std::uint8_t> cdb(srb.CDBByte, srb.SRB_CDBLen);
    std::span<std::uint8_t> buffer(srb.SRB_BufPointer, srb.SRB_BufLen);
    base::DataDirection direction = base::DataDirection::None;
    // A non-empty buffer counts as input unless SRB_DIR_OUT is set, including when neither
    // direction flag is set.
    if (!buffer.empty())
        direction = (srb.SRB_Flags & aspi::SRB_DIR_OUT) ? base::DataDirection::Out : base::DataDirection::In;
    base::ScsiResult result = target.execute(cdb, direction, buffer);
    srb.SRB_HaStat = aspi::HASTAT_OK;
    srb.SRB_TargStat = result.status;
    if (result.status == base::kStatusCheckCondition) {
        // The sense copy is bounded by the smallest of four limits: the caller's SRB_SenseLen, the
        // target's senseLength, the size of its sense array and the size of SenseArea.
        std::size_t n = std::min({std::size_t{srb.SRB_SenseLen}, result.senseLength, result.sense.size(),
                                  sizeof srb.SenseArea});
        std::memcpy(srb.SenseArea, result.sense.data(), n);
    }
    if (srb.SRB_Flags & aspi::SRB_ENABLE_RESIDUAL_COUNT)
        srb.SRB_BufLen = static_cast<aspi::DWORD>(buffer.size() - std::min(buffer.size(), result.transferred));
    // Only GOOD maps to SS_COMP; any other target status gives SS_ERR, with the status itself kept
    // in SRB_TargStat.
    aspi::BYTE status = result.status == base::kStatusGood ? aspi::SS_COMP : aspi::SS_ERR;
    complete(srb, status);
    return status;
}

void AspiManager::complete(aspi::SRB_ExecSCSICmd& srb, aspi::BYTE status)
{
    // Read what the caller asked for before the status tells it the block is free again.
    aspi::BYTE flags = srb.SRB_Flags;
    // Once the status is stored, the caller may reuse or free the SRB, so nothing is read from it
    // afterwards.
    void* postProc = srb.SRB_PostProc;
    setStatus(srb.SRB_Status, status);
    // Event notification takes precedence over posting. It writes an 8-byte value of 1 to the
    // descriptor that eventDescriptor derives from SRB_PostProc.
    if (flags & aspi::SRB_EVENT_NOTIFY) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(aspi::eventDescriptor(postProc), &one, sizeof one);
    } else if ((flags & aspi::SRB_POSTING) && postProc) {
        // The call-back runs only with SRB_POSTING set and a non-null SRB_PostProc, and it
        // receives the SRB's address.
        reinterpret_cast<void (*)(void*)>(postProc)(&srb);
    }
}

} // namespace vdrive::aspi_manager
