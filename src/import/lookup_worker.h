#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "import/http_transfer.h"

// What the CDDB and MusicBrainz exchanges share: one thread, the cancel and
// done events, one HTTP transfer and the progress and error messages.
namespace cdimport {

class LookupWorker {
public:
    // The notifier and the texts must outlive the worker.
    LookupWorker(base::Notifier& notifier, const base::TextLookup& texts);
    // Cancels a running body and joins the thread.
    ~LookupWorker();
    LookupWorker(const LookupWorker&) = delete;
    LookupWorker& operator=(const LookupWorker&) = delete;

    // Runs the body on the worker's thread, then sets the done event; false
    // when the worker ran a body already.
    bool start(std::function<void()> body);
    // Thread-safe: sets the cancel event and wakes a waiting transfer.
    void cancel() { transfer_.cancel(); }
    bool cancelled() const { return transfer_.cancelEvent().isSet(); }
    const base::ManualResetEvent& cancelEvent() const { return transfer_.cancelEvent(); }
    // The done event: set before start() and once the body has returned.
    bool finished() const { return done_.isSet(); }
    bool waitFinished(std::chrono::milliseconds timeout) const { return done_.wait(timeout); }

    // On the worker's thread:
    const base::TextLookup& texts() const { return texts_; }
    // False when libcurl could not be set up (message 240).
    bool ready() const { return transfer_.ready(); }
    void progress(int textId);
    void error(std::string text);
    void post(base::Message message) { notifier_.post(std::move(message)); }
    // Performs the request, posting progress 241 once connected and 242 once
    // the request is sent. A cancel posts 238, a failure posts error 236 with
    // libcurl's code and text; both give nullopt. Otherwise the completed
    // response.
    std::optional<HttpResponse> transfer(const HttpRequest& request);

private:
    base::Notifier& notifier_;
    const base::TextLookup& texts_;
    HttpTransfer transfer_;
    base::ManualResetEvent done_{true};
    std::thread thread_;
};

} // namespace cdimport
