#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/manual_reset_event.h"

namespace testsupport {

// What the server does with one connection once it has read the request:
// sends bytes, pauses, or holds the connection silent until it is released.
// The connection is closed after the last step.
class HttpAnswer {
public:
    struct Step {
        enum class Kind { Send, Pause, Hold };
        Kind kind = Kind::Send;
        std::string bytes;
        std::chrono::milliseconds pause{0};
    };

    HttpAnswer() = default;
    // "HTTP/1.0 200 OK" with a Content-Length header and the body.
    static HttpAnswer ok(const std::string& body, const std::string& contentType = "text/plain");
    static HttpAnswer raw(std::string bytes) { return HttpAnswer().send(std::move(bytes)); }

    HttpAnswer& send(std::string bytes);
    HttpAnswer& pause(std::chrono::milliseconds duration);
    // Silent until release() or stop().
    HttpAnswer& hold();

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

// A small HTTP server on 127.0.0.1 and an ephemeral port for tests: one
// connection at a time, each answered with the next scripted answer (or
// closed at once when none is left). It keeps the raw bytes of every request
// it read (head and Content-Length body, at most 64 KiB each). Started by
// the constructor, stopped by stop() or the destructor.
class LoopbackHttpServer {
public:
    static constexpr std::size_t kMaxRequestBytes = 64 * 1024;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string hostAndPort() const;

    void addAnswer(HttpAnswer answer);
    std::vector<std::string> requests() const;
    // Waits (at most `limit`) until `count` requests have been read.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // Ends every hold, now and later.
    void release() { release_.set(); }
    // Ends holds, closes the listening socket and joins the thread.
    void stop();

private:
    void serve();
    void handle(int connection);
    bool readRequest(int connection, std::string& request);
    bool play(int connection, const HttpAnswer& answer);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    base::ManualResetEvent release_;
    mutable std::mutex mutex_;
    mutable std::condition_variable requestRead_;
    std::deque<HttpAnswer> answers_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace testsupport
