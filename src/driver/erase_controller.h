#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"

namespace driver {

class CDRDriver;

// Erasing a CD-RW: the rules of the "Erase CD-RW" dialog. The front end
// renders it (method list, description field, buttons) and forwards the
// button presses; the worker's messages (1635 elapsed time, 1636 finished,
// 1637 refused) reach it through the dialog notifier, which the front end
// delivers back to handle() on its own thread.
//
// Idle (method can be changed) → Erasing (controls disabled, the description
// shows the elapsed time) → Finished (close as accepted) or Failed (the
// refusal was shown; close).
class EraseController {
public:
    enum class State { Idle, Erasing, Finished, Failed };
    static constexpr int kQuickErase = 0;
    static constexpr int kFullErase = 1;

    EraseController(CDRDriver& driver, const base::TextLookup& texts, base::Notifier& dialog,
                    base::Prompter& prompter);
    ~EraseController();  // waits for the worker
    EraseController(const EraseController&) = delete;
    EraseController& operator=(const EraseController&) = delete;

    // Texts of the dialog.
    std::vector<std::string> methodTexts() const;  // messages 337, 338
    std::string eraseButtonText() const;           // message 341
    std::string description() const;               // 339, 340, or the elapsed time (342)

    int method() const;
    void setMethod(int index);  // ignored while erasing
    State state() const;
    // Method list, "Erase" and "Cancel" are usable only while idle.
    bool controlsEnabled() const { return state() == State::Idle; }
    bool finished() const;  // Finished or Failed: the dialog closes

    // "Erase": asks the recorder whether a disc is there; without one shows
    // message 343 and stays idle (false). Otherwise starts the worker (true).
    bool erase();
    // A message from the worker, on the front end's thread.
    void handle(const base::Message& message);
    // Waits until the worker has ended.
    void join();

    // Message 342 with whole minutes and the seconds within the minute.
    static std::string elapsedText(const base::TextLookup& texts, std::int64_t milliseconds);

private:
    void work(int method);
    void sendToDialog(int id, std::int64_t wParam = 0);

    CDRDriver& driver_;
    const base::TextLookup& texts_;
    base::Notifier& dialog_;
    base::Prompter& prompter_;

    mutable std::mutex mutex_;
    State state_ = State::Idle;
    int method_ = kQuickErase;
    std::string description_;
    std::thread worker_;
};

} // namespace driver
