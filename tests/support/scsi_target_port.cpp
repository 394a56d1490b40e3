/*
 * Exposes in-process SCSI targets through the pass-through port interface. ScsiTargetPort keeps a
 * list of paths, target pointers and addresses. open builds a TargetHandle for a matching path,
 * and the handle's execute forwards each request to executeOnTarget. executeOnTarget maps the
 * direction and buffers onto the target, then copies status, sense and residual back into the
 * request.
 */
#include "support/scsi_target_port.h"

#include <algorithm>
#include <utility>

namespace testsupport {

namespace {

class TargetHandle final : public device::PassThroughHandle {
public:
    TargetHandle(base::ScsiTarget& target, device::ScsiAddress address) : target_(target), address_(address) {}

    bool execute(device::SgIoRequest& request) override
    {
        executeOnTarget(target_, request);
        // Always true: a failure of the target shows only in status and sense, never as a
        // transport failure.
        return true;
    }

    bool scsiAddress(device::ScsiAddress& address) override
    {
        address = address_;
        return true;
    }

private:
    base::ScsiTarget& target_;
    device::ScsiAddress address_;
};

} // namespace

void executeOnTarget(base::ScsiTarget& target, device::SgIoRequest& request)
{
    base::ScsiResult result;
    std::size_t length = 0;
    if (request.direction == device::SgDirection::ToDevice) {
        // Copied because the target takes a writable span; anything it writes there is discarded.
        std::vector<std::uint8_t> out(request.dataOut.begin(), request.dataOut.end());
        length = out.size();
        result = target.execute(request.cdb, base::DataDirection::Out, out);
    } else if (request.direction == device::SgDirection::FromDevice) {
        length = request.dataIn.size();
        result = target.execute(request.cdb, base::DataDirection::In, request.dataIn);
    } else {
        // No data: the span is empty and length stays 0, so the residual is 0.
        result = target.execute(request.cdb, base::DataDirection::None, {});
    }
    request.status = result.status;
    request.hostStatus = 0;
    request.driverStatus = 0;
    // Sense is cut to the smallest of the target's reported length, its sense array, the request's
    // capacity and the request's buffer.
    std::size_t sense = std::min({result.senseLength, result.sense.size(), std::size_t{request.senseCapacity},
                                  request.sense.size()});
    std::copy_n(result.sense.begin(), sense, request.sense.begin());
    request.senseWritten = static_cast<std::uint8_t>(sense);
    // Requested minus transferred, never below zero: 2352 requested and 2048 transferred give 304.
    request.residual = static_cast<int>(length - std::min(length, result.transferred));
}

void ScsiTargetPort::addDrive(std::string path, base::ScsiTarget& target, device::ScsiAddress address)
{
    drives_.push_back({std::move(path), &target, address});
}

std::vector<std::string> ScsiTargetPort::opticalDrives()
{
    std::vector<std::string> paths;
    for (const auto& d : drives_)
        paths.push_back(d.path);
    return paths;
}

std::unique_ptr<device::PassThroughHandle> ScsiTargetPort::open(const std::string& path, device::OpenMode)
{
    for (const auto& d : drives_)
        if (d.path == path)
            return std::make_unique<TargetHandle>(*d.target, d.address);
    return nullptr;
}

} // namespace testsupport
