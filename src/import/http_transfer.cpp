/*
 * Runs one HTTP exchange on the caller's thread by attaching a libcurl easy handle to the object's
 * multi handle and stepping it at most 100 ms at a time. The libcurl callbacks and the stepping
 * loop share one TransferState. The callbacks record the connection, the last status line, the
 * body within its limit and the time of the last activity, and they abort once either cancel event
 * is set. perform() builds the header list and the handle, drive() loops until libcurl reports the
 * transfer done, and completed() turns libcurl's result into an HttpResponse. cancel() sets the
 * event and wakes a waiting poll, so the loop sees it at once.
 */
#include "import/http_transfer.h"

#include <curl/curl.h>

#include <algorithm>

namespace cdimport {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's process-wide set-up, once, before the first handle.
bool curlInitialised()
{
    // A function-local static is initialised once even when threads race. A failed set-up is
    // cached too, so every later HttpTransfer is not ready.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks of one transfer share with its loop.
struct TransferState {
    // Pointers into perform()'s caller and object, all of which outlive the transfer.
    const HttpRequest* request = nullptr;
    const base::ManualResetEvent* cancel = nullptr;
    const HttpSteps* steps = nullptr;
    // Offset of the next POST byte onReadBody copies; never past postBody's size.
    std::size_t bodySent = 0; // handed to libcurl
    bool connected = false;
    bool sent = false;        // on the wire
    // Set by every callback that saw data; drive() measures the receive time-out from it.
    Clock::time_point lastActivity;
    std::string statusLine;
    std::string body;
    // Set when onBody refused bytes over maxBodyBytes; tells completed() that a write error was
    // the limit.
    bool bodyFull = false;

    void markActivity() { lastActivity = Clock::now(); }
    bool cancelled() const { return cancel->isSet() || (request->stop && request->stop->isSet()); }
};

// libcurl calls this once the connection stands and before the request goes out, so it marks the
// start of the receive time-out.
int onConnected(void* user, char*, char*, int, int)
{
    auto* state = static_cast<TransferState*>(user);
    state->connected = true;
    state->markActivity();
    if (state->steps->connected)
        state->steps->connected();
    // Nothing is sent once the exchange is cancelled.
    return state->cancelled() ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// Copies the next slice of the POST body; returning 0 once bodySent reaches the size ends the
// upload.
std::size_t onReadBody(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    if (state->cancelled())
        return CURL_READFUNC_ABORT;
    const std::string& body = *state->request->postBody;
    // For example, with a 10-byte body, 8 bytes sent and a 16-byte buffer, 2 bytes go out.
    const std::size_t n = std::min(size * count, body.size() - state->bodySent);
    std::copy_n(body.data() + state->bodySent, n, buffer);
    state->bodySent += n;
    return n;
}

// Returning fewer bytes than given, here 0, makes libcurl abort the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    if (state->cancelled())
        return 0;
    state->markActivity();
    std::string_view line(data, size * count);
    // Every status line replaces the last, so after an interim "HTTP/1.1 100 Continue" the final
    // status is kept.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        state->statusLine = line;
    }
    return size * count;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    if (state->cancelled())
        return 0;
    state->markActivity();
    const std::size_t n = size * count;
    // body never exceeds maxBodyBytes, so this cannot wrap. With a limit of 1048576, 1048000 bytes
    // held and a 1000-byte chunk, 576 bytes are kept and bodyFull is set.
    const std::size_t room = state->request->maxBodyBytes - state->body.size();
    state->body.append(data, std::min(n, room));
    if (n > room) {
        state->bodyFull = true;
        return 0; // ends the transfer: the rest is not taken
    }
    return n;
}

// The options of one request; false when libcurl refuses one.
bool configure(CURL* easy, const HttpRequest& request, curl_slist* headers, TransferState& state, char* errors)
{
    // Clamped to at least 1 ms, because 0 would select libcurl's default connect time-out.
    const long connectMs = static_cast<long>(request.connectTimeout.count());
    // Only http and https are accepted. NOSIGNAL keeps libcurl from using signals, which a process
    // with threads needs.
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(connectMs, 1L)) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str()) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                            request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onConnected) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state) == CURLE_OK;
    // A proxy the user named is used for every host; without one libcurl
    // follows the environment.
    if (ok && !request.proxy.empty())
        ok = curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str()) == CURLE_OK
            && curl_easy_setopt(easy, CURLOPT_NOPROXY, "") == CURLE_OK;
    // The body is streamed through onReadBody with its size announced, rather than handed to
    // libcurl as a buffer.
    if (ok && request.postBody) {
        ok = curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK
            && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(request.postBody->size())) == CURLE_OK
            && curl_easy_setopt(easy, CURLOPT_READFUNCTION, onReadBody) == CURLE_OK
            && curl_easy_setopt(easy, CURLOPT_READDATA, &state) == CURLE_OK;
    }
    return ok;
}

// The request head has gone out, and the whole body with it.
bool requestSent(CURL* easy, const HttpRequest& request)
{
    // A request is sent once its head has gone out and, for a POST, every body byte has been
    // uploaded.
    long headBytes = 0;
    curl_off_t bodyBytes = 0;
    if (curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &headBytes) != CURLE_OK || headBytes <= 0)
        return false;
    if (!request.postBody)
        return true;
    return curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes) == CURLE_OK
        && bodyBytes == static_cast<curl_off_t>(request.postBody->size());
}

HttpResponse failure(CURLcode code, const char* errors)
{
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::Failed;
    response.curlCode = static_cast<int>(code);
    // The error buffer's detail is preferred when libcurl filled it; otherwise the generic text of
    // the code is used.
    response.curlText = errors && *errors ? errors : curl_easy_strerror(code);
    return response;
}

// Runs the transfer until libcurl reports it done, checking the cancel event
// before every step and the server's silence against the receive time-out.
// nullopt when cancelled.
std::optional<CURLcode> drive(CURLM* multi, CURL* easy, TransferState& state)
{
    constexpr auto kStep = std::chrono::milliseconds(100);
    const HttpRequest& request = *state.request;
    for (;;) {
        if (state.cancelled())
            return std::nullopt;
        int running = 0;
        // A failure of the multi handle itself is reported as CURLE_FAILED_INIT.
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        std::optional<CURLcode> result;
        int queued = 0;
        // Every queued message is drained, and only the one for this easy handle counts.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;
        // Checked before returning the result, so requestSent still fires when the transfer
        // finishes within the same step.
        if (state.connected && !state.sent && requestSent(easy, request)) {
            state.sent = true;
            if (state.steps->requestSent)
                state.steps->requestSent();
        }
        if (result)
            return result;
        // With a 10000 ms receive time-out and 9950 ms of silence, the wait shrinks to 50 ms, so
        // the time-out is hit on time.
        auto wait = kStep;
        if (state.connected) {
            const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - state.lastActivity);
            if (silent >= request.receiveTimeout)
                return CURLE_OPERATION_TIMEDOUT;
            wait = std::min(wait, request.receiveTimeout - silent);
        }
        // Returns early when data moves or cancel() wakes it.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long long>(wait.count(), 1)), nullptr);
    }
}

// The response of a transfer that libcurl ended with `result`. A body cut at
// the limit, or by a server that closed early, is kept as far as it arrived.
HttpResponse completed(CURL* easy, TransferState& state, CURLcode result, const char* errors)
{
    // A write error counts as the size limit only when onBody set bodyFull; a write error caused
    // by a cancel fails normally.
    const bool overLimit = result == CURLE_WRITE_ERROR && state.bodyFull;
    const bool cutOff = result == CURLE_PARTIAL_FILE;
    if (result != CURLE_OK && !overLimit && !cutOff)
        return failure(result, errors);
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::Completed;
    // The status code is read from libcurl, while statusLine is the text onHeader kept.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.httpStatus);
    response.statusLine = std::move(state.statusLine);
    response.body = std::move(state.body);
    response.overLimit = overLimit;
    response.cutOff = cutOff;
    return response;
}

} // namespace

std::string proxyUrl(bool useProxy, const std::string& host, int port)
{
    return useProxy ? "http://" + host + ":" + std::to_string(port) : std::string();
}

struct HttpTransfer::Multi {
    CURLM* handle = nullptr;
    ~Multi()
    {
        if (handle)
            curl_multi_cleanup(handle);
    }
};

// The multi handle stays null when the global set-up failed, which makes ready() false.
HttpTransfer::HttpTransfer() : multi_(std::make_unique<Multi>())
{
    if (curlInitialised())
        multi_->handle = curl_multi_init();
}

HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::ready() const
{
    return multi_->handle != nullptr;
}

// The event is set before the wakeup, so the woken loop already sees it as cancelled.
void HttpTransfer::cancel()
{
    cancel_.set();
    if (multi_->handle)
        curl_multi_wakeup(multi_->handle);
}

// A cancel left set from an earlier call also makes this return Cancelled at once, since nothing
// here resets the event.
HttpResponse HttpTransfer::perform(const HttpRequest& request, const HttpSteps& steps)
{
    HttpResponse cancelled;
    cancelled.outcome = HttpResponse::Outcome::Cancelled;
    if (cancel_.isSet() || (request.stop && request.stop->isSet()))
        return cancelled;
    if (!ready())
        return failure(CURLE_FAILED_INIT, nullptr);

    // Everything the easy handle points to lives longer than the handle.
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    for (const std::string& header : request.headers) {
        // After the first call, curl_slist_append returns the head already held. Releasing it
        // before reset() keeps reset() from freeing the list it is given back.
        curl_slist* list = curl_slist_append(headers.get(), header.c_str());
        // On failure the list built so far stays owned by headers and is freed on return.
        if (!list)
            return failure(CURLE_OUT_OF_MEMORY, nullptr);
        headers.release();
        headers.reset(list);
    }
    TransferState state;
    state.request = &request;
    state.cancel = &cancel_;
    state.steps = &steps;
    // The error buffer is declared before easy, so it is destroyed after the handle that writes
    // into it.
    char errors[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return failure(CURLE_FAILED_INIT, nullptr);
    if (!configure(easy.get(), request, headers.get(), state, errors))
        return failure(CURLE_FAILED_INIT, errors);

    CURLM* multi = multi_->handle;
    if (curl_multi_add_handle(multi, easy.get()) != CURLM_OK)
        return failure(CURLE_FAILED_INIT, nullptr);
    // Always detached from the multi handle before the easy handle goes.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi, easy.get()};

    const std::optional<CURLcode> result = drive(multi, easy.get(), state);
    // A cancel that arrives as the last step finishes still yields Cancelled rather than a result.
    if (!result || state.cancelled())
        return cancelled;
    return completed(easy.get(), state, *result, errors);
}

} // namespace cdimport
