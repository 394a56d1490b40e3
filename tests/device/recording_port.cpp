#include "device/recording_port.h"

namespace devicetest {

namespace {

class RecordingHandle final : public device::PassThroughHandle {
public:
    RecordingHandle(std::shared_ptr<PortScript> script, std::string path) : script_(std::move(script)), path_(std::move(path))
    {
        ++script_->openHandles;
    }
    ~RecordingHandle() override { --script_->openHandles; }

    bool execute(device::SgIoRequest& request) override
    {
        script_->requests.push_back(request);
        PortScript::Drive* d = script_->find(path_);
        if (d->failingRequests > 0) {
            --d->failingRequests;
            request.systemError = d->failingErrno;
            return false;
        }
        testsupport::executeOnTarget(*d->drive, request);
        return true;
    }

    bool scsiAddress(device::ScsiAddress& address) override
    {
        PortScript::Drive* d = script_->find(path_);
        if (d->addressFails)
            return false;
        address = d->address;
        return true;
    }

private:
    std::shared_ptr<PortScript> script_;
    std::string path_;
};

} // namespace

std::unique_ptr<device::PassThroughHandle> RecordingPort::open(const std::string& path, device::OpenMode mode)
{
    script_->opens.emplace_back(path, mode);
    PortScript::Drive* d = script_->find(path);
    if (!d || !d->drive)
        return nullptr;
    if (mode == device::OpenMode::ReadWrite ? !d->opensReadWrite : !d->opensReadOnly)
        return nullptr;
    return std::make_unique<RecordingHandle>(script_, path);
}

} // namespace devicetest
