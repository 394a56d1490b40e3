#pragma once
#include <string>

#include "base/notifier.h"
#include "base/prompter.h"
#include "burn/burn_session.h"
#include "cli/terminal_line.h"

// The terminal face of sonatrix-cli burn: the questions, the log lines and
// the stage progress.
namespace cli {

// How the flags answer the questions: not at all (ask at the terminal),
// Yes or No.
enum class FlagAnswer { None, Yes, No };

// Questions answered by the flags, else at the terminal; without a terminal
// every question is declined. With --yes the format question (conversionCaption)
// is answered No, so converted tracks stay in the layout.
class TerminalPrompter final : public base::Prompter {
public:
    TerminalPrompter(TerminalLine& line, FlagAnswer answer, std::string conversionCaption);

    base::Answer ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                     base::Icon icon) override;

private:
    base::Answer choose(const std::string& caption, base::Buttons buttons) const;

    TerminalLine& line_;
    FlagAnswer answer_;
    std::string conversionCaption_;
};

// The log window of the command line: standard error, with the time of day.
class TerminalLog final : public base::Notifier {
public:
    explicit TerminalLog(TerminalLine& line) : line_(line) {}

    void post(base::Message m) override { print(m); }
    void send(base::Message m) override { print(m); }

private:
    void print(const base::Message& m);

    TerminalLine& line_;
};

// Prints the burn as it goes: a line when a stage becomes active and its
// progress (redrawn in place on a terminal).
class ProgressPrinter final : public burn::BurnSessionObserver {
public:
    explicit ProgressPrinter(TerminalLine& line) : line_(line) {}

    void viewChanged(const burn::BurnDialogView& view) override;
    void closeView(bool) override {}

    void finishLine() { line_.end(); }

private:
    TerminalLine& line_;
    int active_ = -1;
    std::string label_;
    std::string shown_;
};

} // namespace cli
