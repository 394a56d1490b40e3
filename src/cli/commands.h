#pragma once
#include <string>
#include <vector>

// Each sub-command of sonatrix-cli: takes its arguments (without the command
// name) and returns the process exit status.
namespace cli {

using Args = std::vector<std::string>;

int runInfo(const Args& args); // cmd_info.cpp
int runDecode(const Args& args); // cmd_decode.cpp
int runDevices(const Args& args); // cmd_devices.cpp
int runReadToc(const Args& args); // cmd_devices.cpp
int runEject(const Args& args); // cmd_devices.cpp

int runVdrive(const Args& args); // cmd_vdrive.cpp
int runToc(const Args& args); // cmd_toc.cpp
int runBurn(const Args& args); // cmd_burn.cpp
int runErase(const Args& args); // cmd_erase.cpp
int runLayout(const Args& args); // cmd_layout.cpp
int runSearch(const Args& args); // cmd_search.cpp
int runImport(const Args& args); // cmd_import.cpp
int runPlay(const Args& args); // cmd_play.cpp

} // namespace cli
