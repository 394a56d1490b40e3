#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "device/pass_through_port.h"

namespace device {

namespace {

class SgIoHandle final : public PassThroughHandle {
public:
    explicit SgIoHandle(int fd) : fd_(fd) {}
    ~SgIoHandle() override { ::close(fd_); }
    SgIoHandle(const SgIoHandle&) = delete;
    SgIoHandle& operator=(const SgIoHandle&) = delete;

    bool execute(SgIoRequest& request) override
    {
        sg_io_hdr_t hdr{};
        hdr.interface_id = 'S';
        switch (request.direction) {
        case SgDirection::ToDevice:
            hdr.dxfer_direction = SG_DXFER_TO_DEV;
            // The kernel only reads an output buffer.
            hdr.dxferp = const_cast<std::uint8_t*>(request.dataOut.data());
            hdr.dxfer_len = static_cast<unsigned>(request.dataOut.size());
            break;
        case SgDirection::FromDevice:
            hdr.dxfer_direction = SG_DXFER_FROM_DEV;
            hdr.dxferp = request.dataIn.data();
            hdr.dxfer_len = static_cast<unsigned>(request.dataIn.size());
            break;
        case SgDirection::None:
            hdr.dxfer_direction = SG_DXFER_NONE;
            break;
        }
        std::array<unsigned char, 16> cdb{};
        std::size_t cdbLength = std::min(request.cdb.size(), cdb.size());
        std::copy_n(request.cdb.begin(), cdbLength, cdb.begin());
        hdr.cmdp = cdb.data();
        hdr.cmd_len = static_cast<unsigned char>(cdbLength);
        hdr.sbp = request.sense.data();
        hdr.mx_sb_len = std::min<unsigned char>(request.senseCapacity, static_cast<unsigned char>(request.sense.size()));
        hdr.timeout = request.timeoutMs;
        if (::ioctl(fd_, SG_IO, &hdr) < 0) {
            request.systemError = errno;
            return false;
        }
        request.status = hdr.status;
        request.hostStatus = hdr.host_status;
        request.driverStatus = hdr.driver_status;
        request.senseWritten = hdr.sb_len_wr;
        request.residual = hdr.resid;
        return true;
    }

    bool scsiAddress(ScsiAddress& address) override
    {
        int idlun[2] = {0, 0};
        if (::ioctl(fd_, SCSI_IOCTL_GET_IDLUN, idlun) < 0)
            return false;
        auto id = static_cast<unsigned>(idlun[0]);
        address.target = static_cast<int>(id & 0xFF);
        address.lun = static_cast<int>((id >> 8) & 0xFF);
        address.channel = static_cast<int>((id >> 16) & 0xFF);
        address.host = static_cast<int>((id >> 24) & 0xFF);
        return true;
    }

private:
    int fd_;
};

// The number of an "srN" node, or -1.
int srNumber(std::string_view name)
{
    if (name.size() < 3 || name.substr(0, 2) != "sr")
        return -1;
    int n = 0;
    for (char c : name.substr(2)) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000)
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

class SgIoPort final : public PassThroughPort {
public:
    std::vector<std::string> opticalDrives() override
    {
        std::vector<std::pair<int, std::string>> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
            int n = srNumber(entry.path().filename().string());
            if (n >= 0)
                found.emplace_back(n, entry.path().string());
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        for (auto& f : found)
            paths.push_back(std::move(f.second));
        return paths;
    }

    std::unique_ptr<PassThroughHandle> open(const std::string& path, OpenMode mode) override
    {
        int flags = (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
        int fd = ::open(path.c_str(), flags);
        if (fd < 0)
            return nullptr;
        return std::make_unique<SgIoHandle>(fd);
    }
};

} // namespace

std::unique_ptr<PassThroughPort> makeSgIoPort()
{
    return std::make_unique<SgIoPort>();
}

} // namespace device
