#pragma once
#include <mutex>
#include <string>

namespace cli {

// The progress line a command keeps open on standard output, redrawn in
// place. Log lines and questions, which may come from other threads, end it
// first so that they never run into it.
class TerminalLine {
public:
    // Writes text on the open line, replacing it when redraw is set, or
    // starts a line with it.
    void show(const std::string& text, bool redraw);
    // Draws text from the start of the line, blanks covering the rest of a
    // longer text drawn before; nothing when that text is drawn already.
    void redraw(const std::string& text);
    // Ends the open line, if any.
    void end();
    // Prints text on standard error, below the open line.
    void printError(const std::string& text);

private:
    void endLocked();

    std::mutex mutex_;
    bool open_ = false;
    std::string drawn_;
};

} // namespace cli
