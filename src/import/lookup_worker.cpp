/*
 * Runs one lookup body on a thread of its own and shares with it the cancel event, an HTTP
 * transfer and the progress and error posting. start() launches the body. The done event is reset
 * before launch and set when the body returns, so the controller can poll it or wait on it. The
 * destructor cancels and joins, so the thread ends before the members it uses are destroyed.
 */
#include "import/lookup_worker.h"

#include <utility>

#include "import/import_messages.h"

namespace cdimport {

LookupWorker::LookupWorker(base::Notifier& notifier, const base::TextLookup& texts)
    : notifier_(notifier), texts_(texts)
{
}

LookupWorker::~LookupWorker()
{
    // Cancelling first wakes a body blocked in a transfer; without it, join would wait for the
    // body to run to its end.
    cancel();
    if (thread_.joinable())
        thread_.join();
}

bool LookupWorker::start(std::function<void()> body)
{
    // thread_ is only joined in the destructor, so once a body has been started, each later call
    // refuses, whether or not that body has finished.
    if (thread_.joinable())
        return false;
    // done_ starts set, so it is reset before the thread exists; finished() cannot then report
    // true for a body that has not yet returned.
    done_.reset();
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        done_.set();
    });
    return true;
}

void LookupWorker::progress(int textId)
{
    base::Message message;
    message.id = kMsgLookupProgress;
    message.text = texts_.text(textId);
    notifier_.post(std::move(message));
}

void LookupWorker::error(std::string text)
{
    base::Message message;
    message.id = kMsgLookupError;
    message.text = std::move(text);
    notifier_.post(std::move(message));
}

std::optional<HttpResponse> LookupWorker::transfer(const HttpRequest& request)
{
    HttpSteps steps;
    steps.connected = [this] { progress(kTextSending); };
    steps.requestSent = [this] { progress(kTextReceiving); };
    HttpResponse response = transfer_.perform(request, steps);
    switch (response.outcome) {
    case HttpResponse::Outcome::Cancelled:
        progress(kTextUserCanceled);
        return std::nullopt;
    case HttpResponse::Outcome::Failed:
        error(texts_.format(kTextTransportError, response.curlCode) + "\n" + response.curlText);
        return std::nullopt;
    case HttpResponse::Outcome::Completed:
        break;
    }
    return response;
}

} // namespace cdimport
