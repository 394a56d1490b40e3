#include "device/scsi_target_port.h"

#include <algorithm>
#include <utility>

namespace device {

namespace {

class TargetHandle final : public PassThroughHandle {
public:
    TargetHandle(vdrive::ScsiTarget& target, ScsiAddress address) : target_(target), address_(address) {}

    bool execute(SgIoRequest& request) override
    {
        executeOnTarget(target_, request);
        return true;
    }

    bool scsiAddress(ScsiAddress& address) override
    {
        address = address_;
        return true;
    }

private:
    vdrive::ScsiTarget& target_;
    ScsiAddress address_;
};

} // namespace

void executeOnTarget(vdrive::ScsiTarget& target, SgIoRequest& request)
{
    vdrive::ScsiResult result;
    std::size_t length = 0;
    if (request.direction == SgDirection::ToDevice) {
        std::vector<std::uint8_t> out(request.dataOut.begin(), request.dataOut.end());
        length = out.size();
        result = target.execute(request.cdb, vdrive::DataDirection::Out, out);
    } else if (request.direction == SgDirection::FromDevice) {
        length = request.dataIn.size();
        result = target.execute(request.cdb, vdrive::DataDirection::In, request.dataIn);
    } else {
        result = target.execute(request.cdb, vdrive::DataDirection::None, {});
    }
    request.status = result.status;
    request.hostStatus = 0;
    request.driverStatus = 0;
    std::size_t sense = std::min({result.senseLength, result.sense.size(), std::size_t{request.senseCapacity},
                                  request.sense.size()});
    std::copy_n(result.sense.begin(), sense, request.sense.begin());
    request.senseWritten = static_cast<std::uint8_t>(sense);
    request.residual = static_cast<int>(length - std::min(length, result.transferred));
}

void ScsiTargetPort::addDrive(std::string path, vdrive::ScsiTarget& target, ScsiAddress address)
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

std::unique_ptr<PassThroughHandle> ScsiTargetPort::open(const std::string& path, OpenMode)
{
    for (const auto& d : drives_)
        if (d.path == path)
            return std::make_unique<TargetHandle>(*d.target, d.address);
    return nullptr;
}

} // namespace device
