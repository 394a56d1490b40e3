#include "device/device_access.h"

#include <grp.h>
#include <sys/stat.h>

#include <vector>

namespace device {

std::string deviceGroupName(const std::string& path)
{
    struct stat st = {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    std::vector<char> buffer(4096);
    struct group entry = {};
    struct group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return found->gr_name;
}

} // namespace device
