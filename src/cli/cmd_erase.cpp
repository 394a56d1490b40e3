#include <cstdio>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/language_files.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "base/message_queue.h"
#include "cli/command_line.h"
#include "cli/command_loop.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/command_start.h"
#include "cli/terminal_line.h"
#include "driver/erase_controller.h"
#include "driver/tray_commands.h"

// sonatrix-cli erase [--full]: blanks the CD-RW in the recorder, as the
// "Erase CD-RW" dialog does, printing the elapsed time while the recorder works.
namespace cli {

namespace {

// The log lines the recorder driver and the erase post for the log window.
class TerminalLog final : public base::Notifier {
public:
    void post(base::Message message) override
    {
        std::fprintf(stderr, "%s", message.text.c_str());
        last_ = std::move(message.text);
    }
    void send(base::Message message) override { post(std::move(message)); }
    // The text of the last line (a failure is logged before it is told).
    const std::string& last() const { return last_; }

private:
    std::string last_;
};

// The erase's messages; one the log has just printed is not printed again.
class TerminalMessages final : public base::Prompter {
public:
    explicit TerminalMessages(const TerminalLog& log) : log_(log) {}

    base::Answer ask(const std::string& text, const std::string&, base::Buttons, base::Icon) override
    {
        if (text != log_.last())
            std::fprintf(stderr, "%s\n", text.c_str());
        return base::Answer::Ok;
    }

private:
    const TerminalLog& log_;
};

// Shows the erase as the dialog does: the elapsed time on one line that
// updates.
class EraseProgress final : public base::ViewObserver<driver::EraseView> {
public:
    explicit EraseProgress(TerminalLine& line) : line_(line) {}

    void viewChanged(const driver::EraseView& view) override
    {
        if (view.eraseEnabled)
            return;
        // The text is "...\nElapsed time: MM:SS min": show it on one line.
        std::string text = view.description;
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        line_.redraw(text);
    }
    void closeView(bool) override { line_.end(); }

private:
    TerminalLine& line_;
};

int runErase(bool full, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const app::AppPaths& paths = application->paths();
    app::Settings& settings = application->settings();
    const base::TextLookup& texts = application->texts();
    // The log outlives the recorder: the driver and the eject thread post to it.
    TerminalLog log;
    TerminalMessages questions(log);
    app::RecorderSession recorder(paths, settings, questions, texts);
    recorder.setUp(settings);
    driver::CDRDriver* drv = recorder.driver();
    if (!drv) {
        driver::showNoDriver(texts, questions);
        return kExitFailed;
    }
    std::printf("%s\n", recorder.statusText().c_str());
    recorder.setLogWindow(&log);

    base::MessageQueue messages;
    TerminalLine line;
    EraseProgress progress(line);
    InterruptGuard interrupt;
    driver::EraseController controller(*drv, texts, messages, questions, &log);
    controller.setObserver(&progress);
    controller.setMethod(full ? driver::EraseController::kFullErase : driver::EraseController::kQuickErase);
    std::printf("%s\n", controller.view().methods[static_cast<std::size_t>(controller.view().method)].c_str());
    if (!controller.erase())
        return kExitFailed;
    using State = driver::EraseController::State;
    // The controller ends once its worker has; Ctrl-C counts while the erase runs.
    const bool cancelled = pumpUntilDone(
        messages, interrupt,
        {.handle = [&](const base::Message& m) { controller.handle(m); },
         .running = [&] { return controller.state() == State::Erasing || controller.workersRunning(); },
         .cancel =
             [&] {
                 if (controller.state() != State::Erasing)
                     return false;
                 line.end();
                 controller.pressCancel();
                 return true;
             }});
    line.end();
    if (controller.state() == State::Finished)
        return kExitDone;
    return failedStatus(cancelled && controller.state() == State::Cancelled);
}

} // namespace

Command defineErase(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand(
        "erase", "erase the CD-RW in the recorder (quick unless --full), showing the elapsed time");
    command.footer("Exit status: 0 erased, 1 not erased (any failure, no or wrong medium),\n"
                   "2 wrong command line, 130 interrupted by Ctrl-C.");
    auto full = std::make_shared<bool>(false);
    CLI::Option* fullFlag = command.add_flag("--full", *full, "erase the whole disc");
    command.add_flag("--quick")->description("erase the table of contents only (the default)")->excludes(fullFlag);
    return {&command, [full](const StartOptions& start) { return runErase(*full, start); }};
}

} // namespace cli
