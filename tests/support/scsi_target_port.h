#pragma once
#include <memory>
#include <string>
#include <vector>

#include "device/pass_through_port.h"
#include "base/scsi_exchange.h"

namespace testsupport {

// A pass-through port whose drives are command executors in this process
// (the virtual drive, or a test's stand-in): the pass-through transport then
// talks to them exactly as it talks to a drive through SG_IO. The targets are
// not owned and must outlive the port and every handle opened on it.
class ScsiTargetPort final : public device::PassThroughPort {
public:
    // Adds a drive at a node path with the address its identification reports.
    void addDrive(std::string path, base::ScsiTarget& target, device::ScsiAddress address = {});

    std::vector<std::string> opticalDrives() override;
    std::unique_ptr<device::PassThroughHandle> open(const std::string& path, device::OpenMode mode) override;

private:
    struct Drive {
        std::string path;
        base::ScsiTarget* target;
        device::ScsiAddress address;
    };
    std::vector<Drive> drives_;
};

// Performs one request on a target, filling the request's results as SG_IO
// would: status, sense (at most the request's sense capacity) and residual.
void executeOnTarget(base::ScsiTarget& target, device::SgIoRequest& request);

} // namespace testsupport
