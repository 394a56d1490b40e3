/*
 * Turns a CddbRequest into an HTTP form POST and runs it through a LookupTransfer, which also
 * carries every progress message, error and result. run() checks for cancellation and readiness
 * before the transfer; finish() sorts the response into a failure, a CDDB refusal, an oversized
 * answer or a parsed result. The parsed result is posted as a query or read message.
 */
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
    // Supplies the slash between host and path when the script lacks one; an empty script gives a
    // URL ending in "/".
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
    // Bodies are cut at kCddbResponseLimit; finish() reports overLimit as an error.
    http.maxBodyBytes = kCddbResponseLimit;
    return http;
}

void CddbExchange::run(const CddbRequest& request)
{
    lookup_.progress(kTextInitializing);
    // A cancel before the start reports only the "User Canceled" progress.
    if (lookup_.cancelled())
        return lookup_.progress(kTextUserCanceled);
    if (!lookup_.ready())
        return lookup_.error(lookup_.texts().text(kTextInitError));
    lookup_.progress(kTextConnecting);
    // Without a response nothing more is reported here; finish() runs only when a response
    // arrived.
    if (std::optional<HttpResponse> response = lookup_.transfer(cddbHttpRequest(request)))
        finish(request, *response);
}

void CddbExchange::finish(const CddbRequest& request, const HttpResponse& response)
{
    const base::TextLookup& texts = lookup_.texts();
    const std::optional<int> status = cddbStatus(response.body);
    // The checks run in this order: transport failure or non-CDDB answer, then CDDB refusal, then
    // size. A refusal is therefore reported in the server's words even when the body was also too
    // long.
    if (!response.succeeded() || !status) {
        // The server's own words: its HTTP status line, or the first line of
        // an answer that is not a CDDB one.
        const std::string line = response.succeeded() && !response.body.empty() ? cddbStatusLine(response.body)
                                                                                  : response.statusLine;
        return lookup_.error(texts.format(kTextServerAnswer, line.c_str()));
    }
    // CDDB codes of 400 and above are refusals.
    if (*status >= 400)
        return lookup_.error(texts.format(kTextCddbRefused, cddbStatusLine(response.body).c_str()));
    if (response.overLimit)
        return lookup_.error(texts.format(kTextCddbAnswerTooLarge, static_cast<int>(kCddbResponseLimit)));
    lookup_.progress(kTextProcessing);
    base::Message message;
    // The command kind picks both the parser and the message id. Parsing happens here, on the
    // calling thread, before the post.
    if (request.kind == CddbCommandKind::Query) {
        message.id = kMsgCddbQueryFinished;
        message.payload = parseCddbQuery(response.body);
    } else {
        message.id = kMsgCddbReadFinished;
        message.payload = parseCddbRead(response.body);
    }
    lookup_.post(std::move(message));
}

} // namespace cdimport
