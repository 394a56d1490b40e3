#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

// The timeout of each poll, so every loop notices stopping_ within about 20 ms.
constexpr auto kPollStep = std::chrono::milliseconds(20);
// A client that sends nothing for this long is given up.
constexpr auto kReadLimit = std::chrono::seconds(10);

bool readable(int fd, std::chrono::milliseconds wait)
{
    pollfd p{fd, POLLIN, 0};
    // Timeouts and poll errors both count as not readable.
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer give an error return instead of SIGPIPE; a partial send
        // continues from where it stopped.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The Content-Length of a request head; 0 without one.
std::size_t contentLength(const std::string& head)
{
    // Starts at the first line break, so the request line is skipped; each following line is
    // compared case-insensitively by its first 15 characters.
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        static constexpr std::string_view kName = "content-length:";
        std::string line = head.substr(at + 2, kName.size());
        for (char& c : line)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line == kName)
            return std::strtoul(head.c_str() + at + 2 + kName.size(), nullptr, 10);
    }
    return 0;
}

} // namespace

HttpAnswer HttpAnswer::ok(const std::string& body, const std::string& contentType)
{
    return raw("HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
               + std::to_string(body.size()) + "\r\n\r\n" + body);
}

HttpAnswer& HttpAnswer::send(std::string bytes)
{
    steps_.push_back({Step::Kind::Send, std::move(bytes), {}});
    return *this;
}

HttpAnswer& HttpAnswer::pause(std::chrono::milliseconds duration)
{
    steps_.push_back({Step::Kind::Pause, {}, duration});
    return *this;
}

HttpAnswer& HttpAnswer::hold()
{
    steps_.push_back({Step::Kind::Hold, {}, {}});
    return *this;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 4) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The socket is closed on any failure, so the throw leaks no descriptor.
        if (listener_ >= 0)
            ::close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, after listener_ and port_ are set, because serve reads them.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

std::string LoopbackHttpServer::hostAndPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::addAnswer(HttpAnswer answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::vector<std::string> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    return requestRead_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::stop()
{
    // Set before release, so a held answer wakes into a loop that ends. A second call finds the
    // thread already joined and the socket already closed.
    stopping_ = true;
    release_.set();
    // Joined before the close, so the thread never polls a closed descriptor.
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

void LoopbackHttpServer::serve()
{
    // Polling instead of blocking in accept lets the loop see stopping_; a failed accept is
    // skipped.
    while (!stopping_) {
        if (!readable(listener_, kPollStep))
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Handled inline, so a paused or held answer blocks later connections.
        handle(connection);
        ::close(connection);
    }
}

void LoopbackHttpServer::handle(int connection)
{
    std::string request;
    const bool complete = readRequest(connection, request);
    HttpAnswer answer;
    {
        std::lock_guard lock(mutex_);
        // Partial requests are still recorded, so a test can see what arrived before a timeout or
        // disconnect.
        if (!request.empty()) {
            requests_.push_back(request);
            requestRead_.notify_all();
        }
        // Returning here leaves serve to close the connection at once.
        if (!complete || answers_.empty())
            return;
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    // Played outside the lock, so addAnswer, requests and waitForRequests don't wait on a pause or
    // hold; the result is not used.
    play(connection, answer);
}

bool LoopbackHttpServer::readRequest(int connection, std::string& request)
{
    const auto deadline = std::chrono::steady_clock::now() + kReadLimit;
    std::size_t wanted = 0; // head plus body, once the head is known
    // Ends on stop, after kReadLimit, or once kMaxRequestBytes is reached without a complete head.
    while (!stopping_ && std::chrono::steady_clock::now() < deadline && request.size() < kMaxRequestBytes) {
        if (!readable(connection, kPollStep))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // 0 means the client closed before the request was complete.
        if (n <= 0)
            return false;
        request.append(buffer, static_cast<std::size_t>(n));
        const std::size_t headEnd = request.find("\r\n\r\n");
        if (wanted == 0 && headEnd != std::string::npos)
            wanted = headEnd + 4 + contentLength(request.substr(0, headEnd + 2));
        // A declared body larger than the cap counts as complete once the cap is reached.
        if (wanted != 0 && request.size() >= std::min(wanted, kMaxRequestBytes))
            return true;
    }
    return false;
}

bool LoopbackHttpServer::play(int connection, const HttpAnswer& answer)
{
    for (const HttpAnswer::Step& step : answer.steps()) {
        switch (step.kind) {
        case HttpAnswer::Step::Kind::Send:
            if (!sendAll(connection, step.bytes))
                return false;
            break;
        case HttpAnswer::Step::Kind::Pause:
            // stop does not interrupt this sleep, so it waits for the pause to finish.
            std::this_thread::sleep_for(step.pause);
            break;
        case HttpAnswer::Step::Kind::Hold:
            // release_ stays set once set, so every later hold returns at once; the hour bounds a
            // test that never releases.
            release_.wait(std::chrono::hours(1));
            break;
        }
    }
    return true;
}

} // namespace testsupport
