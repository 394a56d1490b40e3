#include "disc/msf.h"

#include <cstdio>

namespace disc {

std::string Msf::text() const
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(minutes()), static_cast<int>(seconds()),
                  static_cast<int>(frames()));
    return buffer;
}

} // namespace disc
