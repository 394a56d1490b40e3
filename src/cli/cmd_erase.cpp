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
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/command_start.h"
#include "driver/erase_controller.h"
#include "driver/tray_commands.h"

// sonatrix-cli erase [--full]: blanks the CD-RW in the recorder, as the
// "Erase CD-RW" dialog does, printing the elapsed time while the recorder works.
namespace cli {

namespace {

class TerminalMessages final : public base::Prompter {
public:
    base::Answer ask(const std::string& text, const std::string&, base::Buttons, base::Icon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return base::Answer::Ok;
    }
};

// The sense lines the recorder driver posts for the log window.
class TerminalLog final : public base::Notifier {
public:
    void post(base::Message message) override { std::fprintf(stderr, "%s", message.text.c_str()); }
    void send(base::Message message) override { post(std::move(message)); }
};

// Shows the erase as the dialog does: the elapsed time on one line that
// updates.
class EraseProgress final : public base::ViewObserver<driver::EraseView> {
public:
    void viewChanged(const driver::EraseView& view) override
    {
        if (view.eraseEnabled)
            return;
        // The text is "...\nElapsed time: MM:SS min": show it on one line.
        std::string text = view.description;
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        std::printf("\r%s", text.c_str());
        std::fflush(stdout);
        shown_ = true;
    }
    void closeView(bool) override { finishLine(); }
    void finishLine()
    {
        if (shown_)
            std::printf("\n");
        shown_ = false;
    }

private:
    bool shown_ = false;
};

} // namespace

int runErase(const Args& args)
{
    bool full = false;
    for (const std::string& a : args) {
        if (a == "--full") {
            full = true;
        } else if (a == "--quick") {
            full = false;
        } else {
            std::fprintf(stderr, "Usage: sonatrix-cli erase [--full]\n");
            return 2;
        }
    }

    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return 1;
    const app::AppPaths& paths = application->paths();
    app::Settings& settings = application->settings();
    const base::TextLookup& texts = application->texts();
    TerminalMessages questions;

    // The log outlives the recorder: the driver and the eject thread post to it.
    TerminalLog log;
    app::RecorderSession recorder(paths, settings, questions, texts);
    recorder.setUp(settings);
    driver::CDRDriver* drv = recorder.driver();
    if (!drv) {
        driver::showNoDriver(texts, questions);
        return 1;
    }
    std::printf("%s\n", recorder.statusText().c_str());
    recorder.setLogWindow(&log);

    base::MessageQueue messages;
    EraseProgress progress;
    InterruptGuard interrupt;
    driver::EraseController controller(*drv, texts, messages, questions, &log);
    controller.setObserver(&progress);
    controller.setMethod(full ? driver::EraseController::kFullErase : driver::EraseController::kQuickErase);
    std::printf("%s\n", controller.view().methods[static_cast<std::size_t>(controller.view().method)].c_str());
    if (!controller.erase())
        return 1;
    // The first Ctrl-C cancels; the controller ends once its worker has.
    bool cancelled = false;
    while (controller.state() == driver::EraseController::State::Erasing || controller.workersRunning()) {
        messages.dispatch([&](const base::Message& m) { controller.handle(m); }, std::chrono::milliseconds(100));
        if (interrupt.count() != 0 && !cancelled && controller.state() == driver::EraseController::State::Erasing) {
            cancelled = true;
            progress.finishLine();
            controller.pressCancel();
        }
    }
    progress.finishLine();
    switch (controller.state()) {
    case driver::EraseController::State::Finished:
        return 0;
    case driver::EraseController::State::Cancelled:
        return 130;
    default:
        return 1;
    }
}

} // namespace cli
