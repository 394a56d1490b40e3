#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "base/view_controller.h"

namespace driver {

class CDRDriver;

// What the "Erase CD-RW" dialog shows.
struct EraseView {
    std::string caption;
    std::vector<std::string> methods;  // messages 337, 338
    int method = 0;
    std::string description;           // 339, 340, or the elapsed time (342)
    std::string eraseText;             // message 341
    bool methodsEnabled = true;        // only while idle
    bool eraseEnabled = true;          // only while idle
};

// Erasing a CD-RW: the rules of the "Erase CD-RW" dialog. The front end
// renders the view and forwards the method choice and the two buttons; the
// worker's messages (1635 elapsed time, 1636 finished, 1637 failed) reach
// handle() on the front end's thread.
//
// Idle → Erasing → Finished (the recorder is ready again: close as accepted),
// Failed (the failure was shown: close) or Cancelled (Cancel, Escape, the
// close box or Ctrl-C while erasing: the polls stop, the window closes once
// the worker has ended). The recorder's answers decide: after BLANK the
// worker polls TEST UNIT READY every second; only GOOD ends the erase as
// finished, NOT READY "in progress" continues, anything else (an erase
// failure, a medium that went away) ends it as failed with the sense line,
// and polls that outlast the erase limit end it as failed too.
class EraseController final : public base::ViewController<EraseView> {
public:
    enum class State { Idle, Erasing, Finished, Failed, Cancelled };
    static constexpr int kQuickErase = 0;
    static constexpr int kFullErase = 1;
    // A full erase of an 80-minute blank at single speed, plus a margin.
    static constexpr std::chrono::minutes kEraseLimit{90};

    // workerMessages: the notifier the front end drains into handle(); log:
    // the log window, when there is one.
    EraseController(CDRDriver& driver, const base::TextLookup& texts, base::Notifier& workerMessages,
                    base::Prompter& prompter, base::Notifier* log = nullptr);
    ~EraseController() override;

    State state() const { return state_; }
    void setMethod(int index);  // ignored unless idle
    // Recomputes the view's texts from the current language.
    void retranslate();

    // "Erase": asks the recorder whether a disc is there; without one shows
    // message 343 and stays idle (false). Otherwise starts the worker (true).
    bool erase();
    // "Cancel", Escape and the close box: closes when idle, stops a running
    // erase and closes once the worker has ended.
    void pressCancel();
    // A message from the worker, on the front end's thread.
    void handle(const base::Message& message);

    // Message 342 with whole minutes and the seconds within the minute.
    static std::string elapsedText(const base::TextLookup& texts, std::int64_t milliseconds);

private:
    void work(bool full);
    // The worker's end: a failure text for the dialog, or empty when the
    // recorder is ready again (or the erase was cancelled).
    std::string pollUntilReady();
    void post(int id, std::int64_t wParam = 0, std::string text = {});
    void fail(const std::string& text);
    void log(const std::string& line, base::LogKind kind);
    void applyTexts();

    CDRDriver& driver_;
    const base::TextLookup& texts_;
    base::Notifier& workerMessages_;
    base::Prompter& prompter_;
    base::Notifier* log_;
    base::ManualResetEvent stop_;
    State state_ = State::Idle;
    std::int64_t elapsedMs_ = 0;
};

} // namespace driver
