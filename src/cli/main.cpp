#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/writable_dirs.h"
#include "cli/commands.h"
#include "import/client_identity.h"

namespace {

constexpr const char* kDescription =
    "sonatrix-cli: burn audio CDs from MP3, FLAC, Ogg Vorbis, Opus, AIFF and WAVE files, import audio CDs,\n"
    "play files, save CD layouts and drive the virtual recorder. Each command has its own --help.";

constexpr const char* kExitStatuses =
    "Exit status: 0 done (burned, erased, written, found), 1 not done (any failure, no or wrong medium,\n"
    "a question answered No or Cancel), 2 wrong command line, 130 interrupted by Ctrl-C.";

// The sub-command the parse got deepest into, for the error's prefix.
const CLI::App& deepestCommand(const CLI::App& program)
{
    const CLI::App* command = &program;
    while (!command->get_subcommands().empty())
        command = command->get_subcommands().front();
    return *command;
}

int reportParseError(const CLI::App& program, const CLI::ParseError& error)
{
    // --help and --version end the parse with a "success".
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
        return program.exit(error);
    const CLI::App& command = deepestCommand(program);
    // A word that names no (sub-)command is left over.
    const std::vector<std::string> leftOver = program.remaining();
    if (error.get_name() == "RequiredError" && command.get_require_subcommand_min() > 0 && !leftOver.empty())
        return cli::argumentError(command, "unknown command '" + leftOver.front() + "'");
    return cli::argumentError(command, error.what());
}

int runChosen(const std::vector<cli::Command>& commands, const cli::StartOptions& start)
{
    for (const cli::Command& command : commands)
        if (*command.parser)
            return command.run(start);
    return cli::kExitArguments;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App program(kDescription, "sonatrix-cli");
    program.set_version_flag("--version", "sonatrix-cli " + cdimport::clientVersion());
    program.footer(kExitStatuses);
    // Options of the program (--config-dir) may also follow the command.
    program.fallthrough();
    program.require_subcommand(1);
    // The environment's folder, unless --config-dir names another.
    std::string configDir = base::configDirFromEnvironment();
    const CLI::Validator nonEmpty(
        [](std::string& value) { return value.empty() ? std::string("needs a value") : std::string(); }, "", "");
    program.add_option("--config-dir", configDir, "the folder of the settings and the other writable files")
        ->type_name("DIR")
        ->check(nonEmpty)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    const std::vector<cli::Command> commands = {
        cli::defineInfo(program),   cli::defineDecode(program), cli::defineDevices(program),
        cli::defineReadToc(program), cli::defineEject(program), cli::defineVdrive(program),
        cli::defineToc(program),    cli::defineBurn(program),  cli::defineErase(program),
        cli::defineLayout(program), cli::defineSearch(program), cli::defineImport(program),
        cli::definePlay(program),   cli::defineOptions(program),
    };

    if (argc < 2) {
        std::cout << program.help();
        return cli::kExitArguments;
    }
    try {
        program.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return reportParseError(program, error);
    }
    try {
        return runChosen(commands, cli::StartOptions{configDir});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sonatrix-cli: %s\n", error.what());
        return cli::kExitFailed;
    }
}
