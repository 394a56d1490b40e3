#pragma once
#include <string>

namespace device {

// The name of the group that owns a device node ("cdrom" on Debian): the
// group whose members may open the recorder for writing. Empty when the node
// or its group cannot be found.
std::string deviceGroupName(const std::string& path);

} // namespace device
