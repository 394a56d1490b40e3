#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace CLI {
class App;
}

// The sub-commands of sonatrix-cli. Each define function adds its
// sub-command, with its options, to the program's parser and returns what
// runs it when the parse chose it.
namespace cli {

// Exit statuses of every command.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;      // any failure, a refusal, a question answered No or Cancel
inline constexpr int kExitArguments = 2;   // the command line itself is wrong
inline constexpr int kExitInterrupted = 130; // Ctrl-C

// The program's own options, which every command starts with.
struct StartOptions {
    // --config-dir, else SONATRIX_CONFIG_DIR; empty for neither.
    std::filesystem::path configDir;
};

struct Command {
    CLI::App* parser = nullptr;                    // the sub-command; true after a parse that chose it
    std::function<int(const StartOptions&)> run;   // the exit status
};

Command defineInfo(CLI::App& program);    // cmd_info.cpp
Command defineDecode(CLI::App& program);  // cmd_decode.cpp
Command defineDevices(CLI::App& program); // cmd_devices.cpp
Command defineReadToc(CLI::App& program); // cmd_devices.cpp
Command defineEject(CLI::App& program);   // cmd_devices.cpp
Command defineVdrive(CLI::App& program);  // cmd_vdrive.cpp
Command defineToc(CLI::App& program);     // cmd_toc.cpp
Command defineBurn(CLI::App& program);    // cmd_burn.cpp
Command defineErase(CLI::App& program);   // cmd_erase.cpp
Command defineLayout(CLI::App& program);  // cmd_layout.cpp
Command defineSearch(CLI::App& program);  // cmd_search.cpp
Command defineImport(CLI::App& program);  // cmd_import.cpp
Command definePlay(CLI::App& program);    // cmd_play.cpp
Command defineOptions(CLI::App& program); // cmd_options.cpp

// The words that name a (sub-)command on the command line: "sonatrix-cli vdrive insert".
std::string commandPath(const CLI::App& command);

// Prints "<command path>: <text>" and where the help is on standard error;
// returns kExitArguments.
int argumentError(const CLI::App& command, const std::string& text);

// The status of a command that did not succeed: kExitInterrupted when Ctrl-C
// was pressed while it ran, else kExitFailed.
inline int failedStatus(bool interrupted)
{
    return interrupted ? kExitInterrupted : kExitFailed;
}

} // namespace cli
