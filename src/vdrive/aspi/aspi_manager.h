#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/aspi_srb.h"
#include "base/scsi_exchange.h"

namespace vdrive::aspi_manager {

// The targets one manager presents: host adapters of up to seven targets
// each (the adapter itself is id 7), every target a CD device at LUN 0.
class TargetSet {
public:
    static constexpr int kTargetsPerAdapter = 7;

    TargetSet() = default;
    explicit TargetSet(std::vector<std::shared_ptr<base::ScsiTarget>> targets) : targets_(std::move(targets)) {}
    // The set of a configuration that could not be used: the manager reports
    // a failed initialisation instead of an empty bus.
    static TargetSet failed()
    {
        TargetSet set;
        set.failed_ = true;
        return set;
    }
    bool isFailed() const { return failed_; }

    int adapterCount() const;
    // The target at an address, or nullptr.
    base::ScsiTarget* at(int hostAdapter, int target, int lun) const;

private:
    std::vector<std::shared_ptr<base::ScsiTarget>> targets_;
    bool failed_ = false;
};

// Executes SRBs for a set of targets: adapter inquiries and device types at
// once; SCSI commands one at a time, in order. A command submitted while
// none is running or queued runs at once on the caller's thread (which
// would only wait for it) and its status is returned, the event set all the
// same; the others, and every command with a call-back, run on a worker
// thread, with SS_PENDING returned and the caller told by event or call-back.
class AspiManager {
public:
    // loadTargets is asked for the targets on first use and after configure().
    using TargetLoader = std::function<TargetSet(const std::optional<std::filesystem::path>& configuration)>;

    explicit AspiManager(TargetLoader loadTargets);
    ~AspiManager();
    AspiManager(const AspiManager&) = delete;
    AspiManager& operator=(const AspiManager&) = delete;

    // Names the configuration file; the targets are loaded again.
    void configure(std::optional<std::filesystem::path> configuration);

    aspi::DWORD supportInfo();
    aspi::DWORD send(void* srb);

private:
    std::shared_ptr<const TargetSet> targets();
    aspi::DWORD adapterInquiry(aspi::SRB_HAInquiry& srb);
    aspi::DWORD deviceType(aspi::SRB_GDEVBlock& srb);
    aspi::DWORD submit(aspi::SRB_ExecSCSICmd& srb);
    void work();
    // Runs one command with the others held back; the status it ended with.
    aspi::BYTE runExclusively(base::ScsiTarget& target, aspi::SRB_ExecSCSICmd& srb, std::unique_lock<std::mutex>& lock);
    static aspi::BYTE execute(base::ScsiTarget& target, aspi::SRB_ExecSCSICmd& srb);
    static void complete(aspi::SRB_ExecSCSICmd& srb, aspi::BYTE status);

    struct Job {
        aspi::SRB_ExecSCSICmd* srb;
        std::shared_ptr<const TargetSet> targets; // keeps the target alive while the job runs
        base::ScsiTarget* target;
    };

    TargetLoader loadTargets_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::filesystem::path> configuration_;
    std::shared_ptr<const TargetSet> targets_;
    std::deque<Job> jobs_;
    bool running_ = false; // a command is executing
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vdrive::aspi_manager
