#include "import/cddb_exchange.h"

#include <utility>

#include "import/cddb_response.h"
#include "import/client_identity.h"
#include "import/import_messages.h"

namespace cdimport {

namespace {

constexpr int kHttpPort = 80;

std::string cddbUrl(const CddbRequest& request)
{
    std::string url = "http://" + request.server;
    if (request.server.find(':') == std::string::npos && request.serverPort != kHttpPort)
        url += ":" + std::to_string(request.serverPort);
    if (request.script.empty() || request.script.front() != '/')
        url += '/';
    return url + request.script;
}

} // namespace

HttpRequest cddbHttpRequest(const CddbRequest& request)
{
    HttpRequest http;
    http.url = cddbUrl(request);
    http.postBody = request.command;
    // The form body's type; no Accept, Expect or Proxy-Connection header.
    http.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept:", "Expect:", "Proxy-Connection:"};
    http.userAgent = userAgent();
    http.proxy = proxyUrl(request.useProxy, request.proxyHost, request.proxyPort);
    http.http10 = true;
    http.connectTimeout = request.connectTimeout;
    http.receiveTimeout = request.receiveTimeout;
    http.maxBodyBytes = kCddbResponseLimit;
    return http;
}

bool CddbExchange::start(CddbRequest request)
{
    return worker_.start([this, request = std::move(request)] { run(request); });
}

void CddbExchange::run(const CddbRequest& request)
{
    worker_.progress(kTextInitializing);
    if (worker_.cancelled())
        return worker_.progress(kTextUserCanceled);
    if (!worker_.ready())
        return worker_.error(worker_.texts().text(kTextInitError));
    worker_.progress(kTextConnecting);
    if (std::optional<HttpResponse> response = worker_.transfer(cddbHttpRequest(request)))
        finish(request, *response);
}

void CddbExchange::finish(const CddbRequest& request, const HttpResponse& response)
{
    const base::TextLookup& texts = worker_.texts();
    const std::optional<int> status = cddbStatus(response.body);
    if (!response.succeeded() || !status) {
        // The server's own words: its HTTP status line, or the first line of
        // an answer that is not a CDDB one.
        const std::string line = response.succeeded() && !response.body.empty() ? cddbStatusLine(response.body)
                                                                                  : response.statusLine;
        return worker_.error(texts.format(kTextServerAnswer, line.c_str()));
    }
    if (*status >= 400)
        return worker_.error(texts.format(kTextCddbRefused, cddbStatusLine(response.body).c_str()));
    if (response.overLimit)
        return worker_.error(texts.format(kTextCddbAnswerTooLarge, static_cast<int>(kCddbResponseLimit)));
    worker_.progress(kTextProcessing);
    base::Message message;
    if (request.kind == CddbCommandKind::Query) {
        message.id = kMsgCddbQueryFinished;
        message.payload = parseCddbQuery(response.body);
    } else {
        message.id = kMsgCddbReadFinished;
        message.payload = parseCddbRead(response.body);
    }
    worker_.post(std::move(message));
}

} // namespace cdimport
