#include "driver/erase_controller.h"

#include "driver/cdr_driver.h"
#include "driver/driver_messages.h"

namespace driver {

namespace {

const char* const kEraseCaption = "Erase CD-RW";

int descriptionOf(int method) { return method == EraseController::kFullErase ? kTextFullEraseDescription : kTextQuickEraseDescription; }

} // namespace

EraseController::EraseController(CDRDriver& driver, const base::TextLookup& texts, base::Notifier& dialog,
                                 base::Prompter& prompter)
    : driver_(driver), texts_(texts), dialog_(dialog), prompter_(prompter),
      description_(texts.text(kTextQuickEraseDescription))
{
}

EraseController::~EraseController() { join(); }

std::vector<std::string> EraseController::methodTexts() const
{
    return {texts_.text(kTextQuickErase), texts_.text(kTextFullErase)};
}

std::string EraseController::eraseButtonText() const { return texts_.text(kTextEraseButton); }

std::string EraseController::description() const
{
    std::lock_guard lock(mutex_);
    return description_;
}

int EraseController::method() const
{
    std::lock_guard lock(mutex_);
    return method_;
}

void EraseController::setMethod(int index)
{
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle || (index != kQuickErase && index != kFullErase))
        return;
    method_ = index;
    description_ = texts_.text(descriptionOf(index));
}

EraseController::State EraseController::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

bool EraseController::finished() const
{
    const State s = state();
    return s == State::Finished || s == State::Failed;
}

bool EraseController::erase()
{
    if (state() != State::Idle)
        return false;
    if (driver_.TestUnitReady() == kUnitNotReady) {
        prompter_.ask(texts_.text(kTextNoEraseDisc), kEraseCaption, base::Buttons::Ok, base::Icon::Information);
        return false;
    }
    int method = kQuickErase;
    {
        std::lock_guard lock(mutex_);
        state_ = State::Erasing;
        method = method_;
    }
    join();
    worker_ = std::thread([this, method] { work(method); });
    return true;
}

void EraseController::work(int method)
{
    // A recorder that refuses BLANK (a disc that is not rewritable, say) is
    // reported; it would otherwise answer ready at once and look erased.
    if (!driver_.Blank(method == kFullErase)) {
        sendToDialog(kMsgEraseFailed);
        return;
    }
    Pacer& pacer = driver_.pacer();
    const auto started = pacer.now();
    for (;;) {
        sendToDialog(kMsgEraseElapsed, (pacer.now() - started).count());
        if (driver_.TestUnitReady() != kUnitNotReady)
            break;
        pacer.pause(std::chrono::milliseconds(1000), nullptr);
    }
    sendToDialog(kMsgEraseFinished);
}

void EraseController::sendToDialog(int id, std::int64_t wParam)
{
    base::Message m;
    m.id = id;
    m.wParam = wParam;
    dialog_.send(std::move(m));
}

void EraseController::handle(const base::Message& message)
{
    switch (message.id) {
    case kMsgEraseElapsed: {
        std::lock_guard lock(mutex_);
        description_ = elapsedText(texts_, message.wParam);
        break;
    }
    case kMsgEraseFinished: {
        std::lock_guard lock(mutex_);
        state_ = State::Finished;
        break;
    }
    case kMsgEraseFailed: {
        {
            std::lock_guard lock(mutex_);
            state_ = State::Failed;
        }
        prompter_.ask(texts_.text(kTextEraseRefused), kEraseCaption, base::Buttons::Ok, base::Icon::Error);
        break;
    }
    default:
        break;
    }
}

void EraseController::join()
{
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

std::string EraseController::elapsedText(const base::TextLookup& texts, std::int64_t milliseconds)
{
    const int minutes = static_cast<int>(milliseconds / 60000);
    const int seconds = static_cast<int>((milliseconds / 1000) % 60);
    return texts.format(kTextEraseElapsed, minutes, seconds);
}

} // namespace driver
