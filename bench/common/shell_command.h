#pragma once
#include <cstdlib>
#include <string>

namespace bench {

// Runs a shell command line (sox, lame, flac… that make the sources); true
// when it succeeded.
inline bool runCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

} // namespace bench
