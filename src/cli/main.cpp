#include <cstdio>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(const cli::Args&);
};

// One line per sub-command.
constexpr Command kCommands[] = {
    {"", "", nullptr},
};

void printHelp()
{
    std::printf("Usage: sonatrix-cli [--config-dir DIR] COMMAND [ARGS...]\n\nCommands:\n");
    for (const auto& c : kCommands)
        if (c.run)
            std::printf("  %-10s %s\n", std::string(c.name).c_str(), std::string(c.usage).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    cli::Args args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp();
        return args.empty() ? 2 : 0;
    }
    for (const auto& c : kCommands)
        if (c.run && c.name == args[0])
            return c.run(cli::Args(args.begin() + 1, args.end()));
    std::fprintf(stderr, "sonatrix-cli: unknown command '%s' (see --help)\n", args[0].c_str());
    return 2;
}
