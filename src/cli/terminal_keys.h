#pragma once
#include <termios.h>

#include <optional>

namespace cli {

// Single key presses from standard input without waiting: on a terminal
// the keys arrive as they are pressed (no line editing, no echo) until the
// object goes; from a pipe or a file the characters are read as they come.
class TerminalKeys {
public:
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // The next key if one is waiting; empty at once otherwise (and for ever
    // after the input has ended).
    std::optional<char> poll();

private:
    std::optional<termios> saved_;
    bool ended_ = false;
};

} // namespace cli
