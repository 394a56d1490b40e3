#include "cli/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr char kEscape = '\x1b';

std::optional<Key::Kind> arrowKind(char final)
{
    switch (final) {
    case 'A':
        return Key::Kind::Up;
    case 'B':
        return Key::Kind::Down;
    case 'C':
        return Key::Kind::Right;
    case 'D':
        return Key::Kind::Left;
    default:
        return std::nullopt;
    }
}

} // namespace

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

std::optional<char> TerminalKeys::readByte()
{
    if (ended_)
        return std::nullopt;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0 || (input.revents & (POLLIN | POLLHUP)) == 0)
        return std::nullopt;
    char byte = 0;
    if (::read(STDIN_FILENO, &byte, 1) != 1) {
        ended_ = true;
        return std::nullopt;
    }
    return byte;
}

std::optional<Key> TerminalKeys::poll()
{
    while (const std::optional<char> byte = readByte()) {
        if (sequence_.empty()) {
            if (*byte != kEscape)
                return Key::of(*byte);
            sequence_ = *byte;
            continue;
        }
        sequence_ += *byte;
        if (sequence_.size() == 2) {
            // ESC [ and ESC O introduce the arrows; any other pair is dropped.
            if (*byte != '[' && *byte != 'O')
                sequence_.clear();
            continue;
        }
        // A control sequence ends with a byte from '@' to '~'.
        if (*byte < '@' || *byte > '~')
            continue;
        const std::optional<Key::Kind> arrow = sequence_.size() == 3 ? arrowKind(*byte) : std::nullopt;
        sequence_.clear();
        if (arrow)
            return Key{*arrow};
    }
    return std::nullopt;
}

} // namespace cli
