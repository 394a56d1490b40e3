#pragma once
#include <termios.h>

#include <optional>
#include <string>

namespace cli {

// One key press: a character, or an arrow key.
struct Key {
    enum class Kind { Character, Up, Down, Right, Left };
    Kind kind = Kind::Character;
    char character = 0; // for Kind::Character

    static Key of(char c) { return {Kind::Character, c}; }
    bool operator==(const Key&) const = default;
};

// Single key presses from standard input without waiting: on a terminal
// the keys arrive as they are pressed (no line editing, no echo) until the
// object goes; from a pipe or a file the characters are read as they come.
// The arrow keys' escape sequences (ESC [ A … D, or ESC O A … D in the
// terminal's application mode) come as one key each; other escape
// sequences are dropped.
class TerminalKeys {
public:
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // The next key if one is waiting; empty at once otherwise (and for ever
    // after the input has ended).
    std::optional<Key> poll();

private:
    std::optional<char> readByte();

    std::optional<termios> saved_;
    bool ended_ = false;
    std::string sequence_; // an escape sequence read so far
};

} // namespace cli
