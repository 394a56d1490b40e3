#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "base/manual_reset_event.h"
#include "import/accuraterip_disc.h"
#include "import/accuraterip_record.h"

// Fetching a disc's AccurateRip record over HTTP, on the caller's thread.
namespace cdimport {

inline constexpr const char* kDefaultAccurateRipServer = "http://www.accuraterip.com/accuraterip";

struct AccurateRipServer {
    std::string url = kDefaultAccurateRipServer; // "CDDB.AccurateRipServer"
    bool useProxy = false;                       // the CDDB proxy settings
    std::string proxyHost;
    int proxyPort = 80;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{10000};
};

struct AccurateRipLookup {
    enum class Outcome {
        Found,          // entries hold the record
        NotInDatabase,  // the server has no record of the disc (404)
        ServerError,    // another HTTP status: detail is its status line
        Unreadable,     // the record does not parse (or exceeds the limit)
        TransportError, // libcurl failed: detail is its text, code its code
        Cancelled,
    };
    Outcome outcome = Outcome::TransportError;
    std::vector<AccurateRipEntry> entries;
    std::string url;
    std::string detail;
    int code = 0;
};

// <server without trailing "/">/<the disc's record path>
std::string accurateRipUrl(const AccurateRipServer& server, const AccurateRipDisc& disc);

// GETs the record; a stop event set meanwhile ends the transfer (Cancelled).
AccurateRipLookup fetchAccurateRipRecord(const AccurateRipServer& server, const AccurateRipDisc& disc,
                                         const base::ManualResetEvent* stop = nullptr);

} // namespace cdimport
