#include "cli/terminal_line.h"

#include <cstdio>

namespace cli {

void TerminalLine::show(const std::string& text, bool redraw)
{
    const std::lock_guard lock(mutex_);
    std::printf(redraw && open_ ? "\r%s" : "%s", text.c_str());
    open_ = true;
    drawn_ = text;
    std::fflush(stdout);
}

void TerminalLine::redraw(const std::string& text)
{
    const std::lock_guard lock(mutex_);
    if (text == drawn_)
        return;
    const int rest = static_cast<int>(drawn_.size() > text.size() ? drawn_.size() - text.size() : 0);
    std::printf("\r%s%*s", text.c_str(), rest, "");
    open_ = true;
    drawn_ = text;
    std::fflush(stdout);
}

void TerminalLine::end()
{
    const std::lock_guard lock(mutex_);
    endLocked();
}

void TerminalLine::printError(const std::string& text)
{
    const std::lock_guard lock(mutex_);
    endLocked();
    std::fputs(text.c_str(), stderr);
}

void TerminalLine::endLocked()
{
    if (open_)
        std::printf("\n");
    open_ = false;
    drawn_.clear();
    std::fflush(stdout);
}

} // namespace cli
