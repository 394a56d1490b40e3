/*
 * Turns one HTTP transfer into the lookup's messages. transfer() gives perform() step callbacks
 * that post progress texts as the exchange advances. It then maps a cancelled or failed outcome to
 * a message and nullopt. progress() and error() wrap a text in a base::Message and post it through
 * the shared notifier.
 */
#include "import/lookup_transfer.h"

#include <utility>

#include "import/import_messages.h"

namespace cdimport {

void LookupTransfer::progress(int textId)
{
    base::Message message;
    message.id = kMsgLookupProgress;
    message.text = texts_.text(textId);
    notifier_.post(std::move(message));
}

void LookupTransfer::error(std::string text)
{
    base::Message message;
    message.id = kMsgLookupError;
    message.text = std::move(text);
    notifier_.post(std::move(message));
}

std::optional<HttpResponse> LookupTransfer::transfer(const HttpRequest& request)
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
        // The error text is the formatted libcurl code, then libcurl's own text on a second line.
        error(texts_.format(kTextTransportError, response.curlCode) + "\n" + response.curlText);
        return std::nullopt;
    case HttpResponse::Outcome::Completed:
        break;
    }
    return response;
}

} // namespace cdimport
