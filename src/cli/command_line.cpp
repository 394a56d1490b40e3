/*
 * Builds a command's full path from its parent parsers, prints argument errors in one fixed form,
 * and adds the required FILE positional.
 */
#include "cli/command_line.h"

#include <cstdio>

#include "cli/commands.h"

namespace cli {

std::string commandPath(const CLI::App& command)
{
    const CLI::App* parent = command.get_parent();
    // Recursion reaches the root, whose name stands alone, and then adds each sub-command's name
    // after a space.
    return parent ? commandPath(*parent) + " " + command.get_name() : command.get_name();
}

int argumentError(const CLI::App& command, const std::string& text)
{
    const std::string path = commandPath(command);
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for the usage.\n", path.c_str(), text.c_str(), path.c_str());
    return kExitArguments;
}

CLI::Option* addFiles(CLI::App& command, std::vector<std::string>& files, const std::string& description)
{
    // An empty type name keeps a type label out of the help for FILE.
    return command.add_option("FILE", files, description)->required()->type_name("");
}

} // namespace cli
