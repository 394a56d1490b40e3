/*
 * Runs the terminal side of a burn. TerminalPrompter answers each question from the flag answer,
 * or from a y/N prompt on standard error. TerminalLog stamps log-line messages with the time of
 * day. ProgressPrinter turns each view change into a stage header and a progress line. All three
 * print through the one TerminalLine they are given.
 */
#include "cli/burn_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iostream>

namespace cli {

namespace {

// Whether standard input is a terminal; without one, choose never prompts and falls back to Cancel
// or No.
bool interactive() { return ::isatty(STDIN_FILENO) != 0; }

base::Answer fromTerminal(const char* word, base::Answer yes, base::Answer no)
{
    std::fprintf(stderr, "%s? [y/N] ", word);
    std::string line;
    if (!std::getline(std::cin, line))
        return no;
    // Only the first character counts: y or Y, and r or R so that a Retry prompt takes it too,
    // give yes; an empty line or the end of input gives no.
    return !line.empty() && (line[0] == 'y' || line[0] == 'Y' || line[0] == 'r' || line[0] == 'R') ? yes : no;
}

const char* answerName(base::Answer a)
{
    switch (a) {
    case base::Answer::Yes:
        return "Yes";
    case base::Answer::No:
        return "No";
    case base::Answer::Retry:
        return "Retry";
    case base::Answer::Cancel:
        return "Cancel";
    case base::Answer::Ok:
        // Ok breaks out to the shared return after the switch, so it and any unlisted value give
        // OK.
        break;
    }
    return "OK";
}

} // namespace

// --- TerminalPrompter ------------------------------------------------------------

TerminalPrompter::TerminalPrompter(TerminalLine& line, FlagAnswer answer, std::string conversionCaption)
    : line_(line), answer_(answer), conversionCaption_(std::move(conversionCaption))
{
}

base::Answer TerminalPrompter::ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                                   base::Icon icon)
{
    line_.printError((icon == base::Icon::Error ? "Error: " : "") + text + "\n");
    const base::Answer a = choose(caption, buttons);
    // The chosen answer is echoed only for questions that offer a choice; a plain OK message shows
    // no arrow line.
    if (buttons != base::Buttons::Ok)
        std::fprintf(stderr, "  -> %s\n", answerName(a));
    return a;
}

base::Answer TerminalPrompter::choose(const std::string& caption, base::Buttons buttons) const
{
    switch (buttons) {
    case base::Buttons::Ok:
        return base::Answer::Ok;
    case base::Buttons::RetryCancel:
        // Retrying needs someone at the tray.
        return answer_ == FlagAnswer::None && interactive()
            ? fromTerminal("Retry", base::Answer::Retry, base::Answer::Cancel)
            : base::Answer::Cancel;
    default:
        break;
    }
    // With --yes every question is answered Yes except the one whose caption equals
    // conversionCaption, which is answered No.
    if (answer_ == FlagAnswer::Yes)
        return caption == conversionCaption_ ? base::Answer::No : base::Answer::Yes;
    // The answer is a fixed No when the flags say so or when nobody is at a terminal; only
    // otherwise is the user asked.
    if (answer_ == FlagAnswer::No || !interactive())
        return base::Answer::No;
    return fromTerminal("Yes", base::Answer::Yes, base::Answer::No);
}

// --- TerminalLog -----------------------------------------------------------------

void TerminalLog::print(const base::Message& m)
{
    // Only log-line messages are printed, and a text that starts with a newline is dropped
    // entirely.
    if (m.id != base::kMsgLogLine || (!m.text.empty() && m.text[0] == '\n'))
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    std::string text = m.text;
    // Trailing CR and LF are stripped so that exactly one newline ends the stamped line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    char time[16];
    // The stamp "[hh:mm:ss]" plus four spaces is 14 characters, which fits the 16-byte buffer with
    // its terminator.
    std::snprintf(time, sizeof time, "[%02d:%02d:%02d]    ", local.tm_hour, local.tm_min, local.tm_sec);
    line_.printError(time + text + "\n");
}

// --- ProgressPrinter -------------------------------------------------------------

void ProgressPrinter::viewChanged(const burn::BurnDialogView& view)
{
    if (view.page != burn::BurnPage::Progress) {
        finishLine();
        return;
    }
    for (int i = 0; i < burn::kStageCount; ++i) {
        const std::string& label = view.stageLabels[static_cast<std::size_t>(i)];
        // A new stage line starts only when an Active stage differs in index or label from the one
        // shown; clearing shown_ makes its progress draw afresh.
        if (view.stages[static_cast<std::size_t>(i)] == burn::StageMark::Active && (i != active_ || label != label_)) {
            line_.end();
            active_ = i;
            label_ = label;
            shown_.clear();
            line_.show(label_, false);
        }
    }
    const std::string progress = view.timeText.empty() ? view.progressText : view.progressText + "  " + view.timeText;
    // Progress is redrawn in place only on a terminal and only when its text changed, so an
    // unchanged view prints nothing.
    if (active_ >= 0 && ::isatty(STDOUT_FILENO) && progress != shown_) {
        shown_ = progress;
        line_.show(label_ + "  " + shown_ + "   ", true);
    }
}

} // namespace cli
