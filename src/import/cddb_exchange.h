#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "base/notifier.h"
#include "base/text_lookup.h"
#include "import/http_transfer.h"
#include "import/lookup_transfer.h"

// One CDDB exchange (a query or a read) with a CDDB server over HTTP, run on
// a worker thread of the controller that starts it.
namespace cdimport {

// The longest CDDB answer read; a longer one fails the lookup (message 4002)
// rather than leaving the titles past the cut unnamed.
inline constexpr std::size_t kCddbResponseLimit = 1 << 20;

enum class CddbCommandKind { Query = 0, Read = 1 };

// Filled from the "CDDB" settings and the command; read by the worker.
struct CddbRequest {
    std::string server;         // "Server": a host name, or "host:port"
    int serverPort = 80;        // the port when the server names none
    std::string script;         // "QueryScript": the path of the query script
    bool useProxy = false;      // "bProxy"
    std::string proxyHost;      // "ProxyServer"
    int proxyPort = 80;         // "ProxyPort"
    std::string command;        // the form body: cddbQueryCommand() or cddbReadCommand()
    CddbCommandKind kind = CddbCommandKind::Query;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{10000}; // longest silence of the server
};

// The HTTP request of an exchange: an HTTP/1.0 form POST to the script, with
// a Host header and a User-Agent naming Sonatrix; through the proxy when one
// is switched on (the request line then holds the absolute URI), else as the
// environment's proxy variables say.
HttpRequest cddbHttpRequest(const CddbRequest& request);

// Reports to the notifier, in this order (every text from the message lookup):
//   kMsgLookupProgress 237 (starting), 239 (connecting), 241 (sending),
//   242 (receiving), 243 (processing), then kMsgCddbQueryFinished with a
//   CddbQueryResult or kMsgCddbReadFinished with a CddbReadResult as payload
//   (no matches or no entries: no match);
// or, ending early, kMsgLookupError with the error text (236 with libcurl's
// code and text, time-outs included; 3500 with the server's status line when
// it answered with an HTTP error or not as a CDDB server; 3501 with its CDDB
// status line when it refused the command; 4002 for an answer longer than
// kCddbResponseLimit; 240 when libcurl cannot be set up);
// or, when cancelled, kMsgLookupProgress 238 "User Canceled." and nothing else.
// Cancellation is checked before every step and wakes a waiting transfer.
//
// Its owner runs it on a worker of base::WorkerThreads, cancels it when the
// window closes, and joins that worker before the notifier and the texts go.
// One object runs one exchange: a cancel stays.
class CddbExchange {
public:
    CddbExchange(base::Notifier& notifier, const base::TextLookup& texts) : lookup_(notifier, texts) {}

    // Runs the exchange to its end on the caller's thread; returns after its
    // last message.
    void run(const CddbRequest& request);
    // Thread-safe. The exchange ends at its next check, at once when it waits.
    void cancel() { lookup_.cancel(); }

private:
    void finish(const CddbRequest& request, const HttpResponse& response);

    LookupTransfer lookup_;
};

} // namespace cdimport
