#include "import/accuraterip_lookup.h"

#include "import/client_identity.h"
#include "import/http_transfer.h"

namespace cdimport {

namespace {

constexpr long kHttpNotFound = 404;

} // namespace

std::string accurateRipUrl(const AccurateRipServer& server, const AccurateRipDisc& disc)
{
    std::string base = server.url;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + disc.recordPath();
}

AccurateRipLookup fetchAccurateRipRecord(const AccurateRipServer& server, const AccurateRipDisc& disc,
                                         const base::ManualResetEvent* stop)
{
    AccurateRipLookup lookup;
    lookup.url = accurateRipUrl(server, disc);
    HttpRequest request;
    request.url = lookup.url;
    request.userAgent = userAgent();
    if (server.useProxy)
        request.proxy = "http://" + server.proxyHost + ":" + std::to_string(server.proxyPort);
    request.connectTimeout = server.connectTimeout;
    request.receiveTimeout = server.receiveTimeout;
    request.maxBodyBytes = kMaxAccurateRipRecord;
    request.stop = stop;

    HttpTransfer transfer;
    const HttpResponse response = transfer.perform(request);
    using Outcome = AccurateRipLookup::Outcome;
    switch (response.outcome) {
    case HttpResponse::Outcome::Cancelled:
        lookup.outcome = Outcome::Cancelled;
        return lookup;
    case HttpResponse::Outcome::Failed:
        lookup.outcome = Outcome::TransportError;
        lookup.detail = response.curlText;
        lookup.code = response.curlCode;
        return lookup;
    case HttpResponse::Outcome::Completed:
        break;
    }
    if (response.httpStatus == kHttpNotFound) {
        lookup.outcome = Outcome::NotInDatabase;
        return lookup;
    }
    if (!response.succeeded()) {
        lookup.outcome = Outcome::ServerError;
        lookup.detail = response.statusLine;
        return lookup;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.body.data());
    auto entries = response.overLimit || response.cutOff
        ? std::nullopt
        : parseAccurateRipRecord(std::span(bytes, response.body.size()));
    if (!entries) {
        lookup.outcome = Outcome::Unreadable;
        return lookup;
    }
    lookup.outcome = Outcome::Found;
    lookup.entries = std::move(*entries);
    return lookup;
}

} // namespace cdimport
