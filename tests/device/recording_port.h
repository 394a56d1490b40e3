#pragma once
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/pass_through_port.h"
#include "support/scsi_target_port.h"
#include "device/standin_drive.h"

namespace devicetest {

// What a recording port's drives do and what the transport asked of them.
struct PortScript {
    struct Drive {
        std::string path;
        StandInDrive* drive = nullptr; // nullptr: a node that exists but opens nowhere
        device::ScsiAddress address;
        bool opensReadWrite = true;
        bool opensReadOnly = true;
        int failingRequests = 0;       // the next requests fail at the system-call level
        int failingErrno = EIO;        // with this errno
        bool addressFails = false;
    };
    std::vector<Drive> drives;

    std::vector<std::pair<std::string, device::OpenMode>> opens;
    std::vector<device::SgIoRequest> requests; // as the transport built them
    int openHandles = 0;

    Drive* find(const std::string& path)
    {
        for (auto& d : drives)
            if (d.path == path)
                return &d;
        return nullptr;
    }
};

// A pass-through port over stand-in drives that records every open and
// every request, and can make requests or opens fail.
class RecordingPort final : public device::PassThroughPort {
public:
    explicit RecordingPort(std::shared_ptr<PortScript> script) : script_(std::move(script)) {}

    std::vector<std::string> opticalDrives() override
    {
        std::vector<std::string> paths;
        for (const auto& d : script_->drives)
            paths.push_back(d.path);
        return paths;
    }

    std::unique_ptr<device::PassThroughHandle> open(const std::string& path, device::OpenMode mode) override;

private:
    std::shared_ptr<PortScript> script_;
};

} // namespace devicetest
