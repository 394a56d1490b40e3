#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "base/notifier.h"
#include "base/text_lookup.h"
#include "import/http_transfer.h"
#include "import/lookup_transfer.h"
#include "import/musicbrainz_disc_id.h"
#include "import/request_spacing.h"

// One disc lookup in the MusicBrainz web service, run on a worker thread of
// the controller that starts it.
namespace cdimport {

// The longest answer read; a longer one is refused.
inline constexpr std::size_t kMusicBrainzResponseLimit = 8 << 20;

struct MusicBrainzRequest {
    std::string server;                             // "MusicBrainzServer": "https://musicbrainz.org"
    MusicBrainzDiscId disc;
    std::string contact;                            // "Email", named in the User-Agent when set
    bool useProxy = false;                          // "bProxy": the proxy of the CDDB settings
    std::string proxyHost;                          // "ProxyServer"
    int proxyPort = 80;                             // "ProxyPort"
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{10000};
};

// <server>/ws/2/discid/<id>?toc=<toc>&inc=artist-credits+recordings&fmt=json
std::string musicBrainzUrl(const MusicBrainzRequest& request);
// A GET of that URL with a User-Agent naming Sonatrix, its version and the
// contact; through the proxy when one is switched on, else as the
// environment's proxy variables say.
HttpRequest musicBrainzHttpRequest(const MusicBrainzRequest& request);

// Reports to the notifier, in this order:
//   kMsgLookupProgress 3505 (connecting, once the request's turn has come),
//   241 (sending), 242 (receiving), 243 (processing), then
//   kMsgMusicBrainzFinished with a MusicBrainzResult as payload (no releases:
//   no match, which is also how a 404 answer ends);
// or, ending early, kMsgLookupError with the error text (236 with libcurl's
// code and text; 3502 with the server's status line for another HTTP error;
// 3503 with the parser's words for an answer that is not a disc ID answer;
// 3504 for an answer over kMusicBrainzResponseLimit; 240 when libcurl cannot
// be set up);
// or, when cancelled, kMsgLookupProgress 238 and nothing else.
// The request waits for its turn with the spacing (one a second), cancellably.
//
// Its owner runs it on a worker of base::WorkerThreads, cancels it when the
// window closes, and joins that worker before the notifier, the texts and the
// spacing go. One object runs one lookup: a cancel stays.
class MusicBrainzExchange {
public:
    MusicBrainzExchange(base::Notifier& notifier, const base::TextLookup& texts, RequestSpacing& spacing)
        : spacing_(spacing), lookup_(notifier, texts)
    {
    }

    // Runs the lookup to its end on the caller's thread; returns after its
    // last message.
    void run(const MusicBrainzRequest& request);
    // Thread-safe. The lookup ends at its next check, at once when it waits.
    void cancel() { lookup_.cancel(); }

private:
    void finish(const MusicBrainzRequest& request, const HttpResponse& response);

    RequestSpacing& spacing_;
    LookupTransfer lookup_;
};

} // namespace cdimport
