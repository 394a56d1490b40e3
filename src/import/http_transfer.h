#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_reset_event.h"

// One HTTP request over libcurl, run on the caller's thread, that a cancel
// from another thread ends at once. The server is outside input: the answer
// is kept only up to a limit, and a server that stays silent longer than the
// receive time-out ends the transfer.
namespace cdimport {

struct HttpRequest {
    std::string url;                      // http:// or https:// only
    std::optional<std::string> postBody;  // a POST with this body; a GET without
    std::vector<std::string> headers;     // "Name: value" lines; "Name:" removes a header curl would add
    std::string userAgent;
    std::string proxy;                    // "http://host:port"; empty: the environment's proxies as libcurl reads
                                          // them (http_proxy, https_proxy, no_proxy)
    bool http10 = false;                  // HTTP/1.0 instead of HTTP/1.1
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{10000}; // longest silence once connected
    std::size_t maxBodyBytes = 1 << 20;   // the body is read this far, the rest is not taken
    const base::ManualResetEvent* stop = nullptr; // a caller's cancel event, seen within 100 ms
};

struct HttpResponse {
    enum class Outcome { Completed, Cancelled, Failed };

    Outcome outcome = Outcome::Failed;
    int curlCode = 0;           // when Failed: libcurl's error code
    std::string curlText;       // and its text
    long httpStatus = 0;        // the status code of the last status line
    std::string statusLine;     // that line, as the server sent it (without its line end)
    std::string body;
    bool overLimit = false;     // the body was longer than maxBodyBytes: only that much was read
    bool cutOff = false;        // the server closed the connection before the body's announced end

    bool succeeded() const { return httpStatus >= 200 && httpStatus < 300; }
};

// The proxy of the "CDDB" settings page, which every lookup uses:
// "http://host:port" when it is switched on, else empty.
std::string proxyUrl(bool useProxy, const std::string& host, int port);

// Called on the transfer's thread as the exchange moves on.
struct HttpSteps {
    std::function<void()> connected;   // the connection stands; the request goes out next
    std::function<void()> requestSent; // the whole request has gone out; the answer is awaited
};

class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // False when libcurl could not be set up; perform() then fails.
    bool ready() const;

    // Runs the request to its end. A cancel before or during it gives
    // Outcome::Cancelled, checked between every step of the transfer.
    HttpResponse perform(const HttpRequest& request, const HttpSteps& steps = {});

    // Thread-safe: ends perform() at its next step (at once when it waits).
    void cancel();
    const base::ManualResetEvent& cancelEvent() const { return cancel_; }

private:
    struct Multi; // libcurl's multi handle, which cancel() wakes
    std::unique_ptr<Multi> multi_;
    base::ManualResetEvent cancel_;
};

} // namespace cdimport
