#include "driver/erase_controller.h"

#include "driver/cdr_driver.h"
#include "driver/driver_messages.h"

namespace driver {

namespace {

int descriptionOf(int method)
{
    return method == EraseController::kFullErase ? kTextFullEraseDescription : kTextQuickEraseDescription;
}

// The sense line without its line end, for a message box.
std::string senseText(const SenseData& sense)
{
    std::string line = senseLine(sense);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

EraseController::EraseController(CDRDriver& driver, const base::TextLookup& texts, base::Notifier& workerMessages,
                                 base::Prompter& prompter, base::Notifier* log)
    : ViewController(workerMessages, stop_), driver_(driver), texts_(texts), workerMessages_(workerMessages),
      prompter_(prompter), log_(log)
{
    applyTexts();
}

EraseController::~EraseController()
{
    stop_.set();
    waitForWorkers();
}

void EraseController::applyTexts()
{
    view_.caption = texts_.controlText("ERASE_DIALOG", "Title");
    view_.methods = {texts_.text(kTextQuickErase), texts_.text(kTextFullErase)};
    view_.eraseText = texts_.text(kTextEraseButton);
    view_.description =
        state_ == State::Idle ? texts_.text(descriptionOf(view_.method)) : elapsedText(texts_, elapsedMs_);
    view_.methodsEnabled = view_.eraseEnabled = state_ == State::Idle;
}

void EraseController::retranslate()
{
    applyTexts();
    changed();
}

void EraseController::setMethod(int index)
{
    if (state_ != State::Idle || (index != kQuickErase && index != kFullErase))
        return;
    view_.method = index;
    applyTexts();
    changed();
}

bool EraseController::erase()
{
    if (state_ != State::Idle)
        return false;
    if (driver_.TestUnitReady() == kUnitNotReady) {
        prompter_.ask(texts_.text(kTextNoEraseDisc), view_.caption, base::Buttons::Ok, base::Icon::Information);
        return false;
    }
    state_ = State::Erasing;
    view_.methodsEnabled = view_.eraseEnabled = false;
    const bool full = view_.method == kFullErase;
    workers_.start([this, full] { work(full); });
    changed();
    return true;
}

void EraseController::pressCancel()
{
    if (state_ == State::Erasing) {
        state_ = State::Cancelled;
        log(texts_.text(kTextEraseCancelled), base::LogKind::Error);
    }
    close(state_ == State::Finished);
}

void EraseController::work(bool full)
{
    int result = kCommandGood;
    if (!driver_.Blank(full, &result)) {
        // A refusal has left its sense line in the log; a command that did
        // not reach the recorder has none, so say what happened.
        const bool refused = result == kCommandCheckCondition;
        post(kMsgEraseFailed, 0, texts_.text(refused ? kTextEraseRefused : kTextEraseNotSent));
        return;
    }
    const std::string failure = pollUntilReady();
    if (stop_.isSet())
        return;
    if (failure.empty())
        post(kMsgEraseFinished);
    else
        post(kMsgEraseFailed, 0, failure);
}

std::string EraseController::pollUntilReady()
{
    base::Pacer& pacer = driver_.pacer();
    const auto started = pacer.now();
    for (;;) {
        const auto elapsed = pacer.now() - started;
        post(kMsgEraseElapsed, elapsed.count());
        const int unit = driver_.TestUnitReady();
        if (unit == kUnitReady)
            return {};
        const SenseData sense = driver_.lastSense();
        const bool inProgress = unit == kUnitNotReady && sense.asc() == 0x04;
        if (!inProgress) {
            log(senseLine(sense), base::LogKind::Error);
            return texts_.format(kTextEraseFailed, senseText(sense).c_str());
        }
        if (elapsed >= kEraseLimit)
            return texts_.format(kTextEraseTimedOut, static_cast<int>(kEraseLimit.count()));
        if (pacer.pause(std::chrono::milliseconds(1000), &stop_))
            return {};
    }
}

void EraseController::post(int id, std::int64_t wParam, std::string text)
{
    base::Message m;
    m.id = id;
    m.wParam = wParam;
    m.text = std::move(text);
    workerMessages_.post(std::move(m));
}

void EraseController::log(const std::string& line, base::LogKind kind)
{
    if (log_)
        base::postLog(*log_, line, kind);
}

void EraseController::fail(const std::string& text)
{
    state_ = State::Failed;
    changed();
    // The log keeps the failure, as an error line after the recorder's answer.
    log(text, base::LogKind::Error);
    prompter_.ask(text, view_.caption, base::Buttons::Ok, base::Icon::Error);
    close(false);
}

void EraseController::handle(const base::Message& message)
{
    if (handleWorkerEnded(message) || state_ != State::Erasing)
        return;
    switch (message.id) {
    case kMsgEraseElapsed:
        elapsedMs_ = message.wParam;
        view_.description = elapsedText(texts_, elapsedMs_);
        changed();
        break;
    case kMsgEraseFinished:
        state_ = State::Finished;
        log(texts_.text(kTextEraseDone), base::LogKind::Information);
        changed();
        close(true);
        break;
    case kMsgEraseFailed:
        fail(message.text);
        break;
    default:
        break;
    }
}

std::string EraseController::elapsedText(const base::TextLookup& texts, std::int64_t milliseconds)
{
    const int minutes = static_cast<int>(milliseconds / 60000);
    const int seconds = static_cast<int>((milliseconds / 1000) % 60);
    return texts.format(kTextEraseElapsed, minutes, seconds);
}

} // namespace driver
