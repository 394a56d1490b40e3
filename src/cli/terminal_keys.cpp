#include "cli/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

namespace cli {

TerminalKeys::TerminalKeys()
{
    termios settings{};
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &settings) == 0) {
        saved_ = settings;
        settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
}

TerminalKeys::~TerminalKeys()
{
    if (saved_)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &*saved_);
}

std::optional<char> TerminalKeys::poll()
{
    if (ended_)
        return std::nullopt;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0 || (input.revents & (POLLIN | POLLHUP)) == 0)
        return std::nullopt;
    char key = 0;
    if (::read(STDIN_FILENO, &key, 1) != 1) {
        ended_ = true;
        return std::nullopt;
    }
    return key;
}

} // namespace cli
