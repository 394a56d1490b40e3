#pragma once
#include <optional>
#include <string>
#include <utility>

#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "import/http_transfer.h"

// What the CDDB and MusicBrainz exchanges share: one HTTP transfer that a
// cancel from the controller's thread ends at once, and the progress and
// error messages. The exchange runs on a worker of its controller's
// base::WorkerThreads; the controller joins that worker before the notifier
// and the texts go.
namespace cdimport {

class LookupTransfer {
public:
    // The notifier and the texts must outlive every run of the transfer.
    LookupTransfer(base::Notifier& notifier, const base::TextLookup& texts) : notifier_(notifier), texts_(texts) {}

    // Thread-safe: sets the cancel event and wakes a waiting transfer.
    void cancel() { transfer_.cancel(); }
    bool cancelled() const { return transfer_.cancelEvent().isSet(); }
    const base::ManualResetEvent& cancelEvent() const { return transfer_.cancelEvent(); }

    // On the exchange's thread:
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
};

} // namespace cdimport
