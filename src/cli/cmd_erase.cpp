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
#include "cli/commands.h"
#include "cli/recorder_settings.h"
#include "driver/driver_messages.h"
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

// Takes the erase worker's messages like the dialog does: the controller
// updates itself and the terminal shows the elapsed time.
class EraseProgress final : public base::Notifier {
public:
    void attach(driver::EraseController& controller) { controller_ = &controller; }
    void post(base::Message message) override { send(std::move(message)); }
    void send(base::Message message) override
    {
        if (!controller_)
            return;
        controller_->handle(message);
        if (message.id == driver::kMsgEraseElapsed) {
            // The text is "...\nElapsed time: MM:SS min": show it on one line that updates.
            std::string text = controller_->description();
            for (char& c : text)
                if (c == '\n')
                    c = ' ';
            std::printf("\r%s", text.c_str());
            std::fflush(stdout);
            shown_ = true;
        } else if (shown_) {
            std::printf("\n");
        }
    }

private:
    driver::EraseController* controller_ = nullptr;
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

    const app::AppPaths paths = app::currentAppPaths();
    app::Settings settings = loadRecorderSettings(paths);
    const base::TextLookup texts = app::makeTextLookup(settings, paths);
    TerminalMessages messages;

    // The log outlives the recorder: the driver and the eject thread post to it.
    TerminalLog log;
    app::RecorderSession recorder(paths, settings, messages, texts);
    recorder.setUp(settings);
    driver::CDRDriver* drv = recorder.driver();
    if (!drv) {
        driver::showNoDriver(texts, messages);
        return 1;
    }
    std::printf("%s\n", recorder.statusText().c_str());
    recorder.setLogWindow(&log);

    EraseProgress progress;
    driver::EraseController controller(*drv, texts, progress, messages);
    progress.attach(controller);
    controller.setMethod(full ? driver::EraseController::kFullErase : driver::EraseController::kQuickErase);
    std::printf("%s\n", controller.methodTexts()[static_cast<std::size_t>(controller.method())].c_str());
    if (!controller.erase())
        return 1;
    controller.join();
    return controller.state() == driver::EraseController::State::Finished ? 0 : 1;
}

} // namespace cli
