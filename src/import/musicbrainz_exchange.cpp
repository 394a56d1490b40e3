/*
 * Builds the MusicBrainz disc ID request and runs one lookup through to its final message. run()
 * waits for the spacing's turn, checks that libcurl is set up, and hands the request to the
 * LookupTransfer, which itself reports transport progress and failures. finish() reads the
 * completed answer, turns status, size and parse problems into error texts, and posts the releases
 * as the finished message's payload.
 */
#include "import/musicbrainz_exchange.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "import/client_identity.h"
#include "import/import_messages.h"
#include "import/musicbrainz_response.h"

namespace cdimport {

namespace {

constexpr long kHttpNotFound = 404;

} // namespace

std::string musicBrainzUrl(const MusicBrainzRequest& request)
{
    std::string server = request.server;
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    std::string toc = request.disc.tocString;
    // The TOC string's fields are space-separated; for the query they are joined with '+', so "1
    // 12 198592 150" becomes "1+12+198592+150".
    std::replace(toc.begin(), toc.end(), ' ', '+');
    return server + "/ws/2/discid/" + request.disc.id + "?toc=" + toc + "&inc=artist-credits+recordings&fmt=json";
}

HttpRequest musicBrainzHttpRequest(const MusicBrainzRequest& request)
{
    HttpRequest http;
    http.url = musicBrainzUrl(request);
    http.headers = {"Accept: application/json"};
    http.userAgent = userAgent(request.contact);
    http.proxy = proxyUrl(request.useProxy, request.proxyHost, request.proxyPort);
    http.connectTimeout = request.connectTimeout;
    http.receiveTimeout = request.receiveTimeout;
    http.maxBodyBytes = kMusicBrainzResponseLimit;
    return http;
}

void MusicBrainzExchange::run(const MusicBrainzRequest& request)
{
    // A cancel during the wait ends the lookup with only the cancelled progress message, before
    // any network work.
    if (!spacing_.awaitTurn(lookup_.cancelEvent()))
        return lookup_.progress(kTextUserCanceled);
    if (!lookup_.ready())
        return lookup_.error(lookup_.texts().text(kTextInitError));
    lookup_.progress(kTextConnectingMusicBrainz);
    if (std::optional<HttpResponse> response = lookup_.transfer(musicBrainzHttpRequest(request)))
        finish(request, *response);
}

void MusicBrainzExchange::finish(const MusicBrainzRequest& request, const HttpResponse& response)
{
    const base::TextLookup& texts = lookup_.texts();
    base::Message message;
    message.id = kMsgMusicBrainzFinished;
    // The 404 check comes before succeeded(), so this status becomes an empty result, a normal
    // no-match, rather than an error.
    if (response.httpStatus == kHttpNotFound) {
        // The service knows neither the disc ID nor the TOC.
        message.payload = MusicBrainzResult{};
        return lookup_.post(std::move(message));
    }
    if (!response.succeeded())
        return lookup_.error(texts.format(kTextMusicBrainzAnswer, response.statusLine.c_str()));
    if (response.overLimit)
        return lookup_.error(texts.format(kTextMusicBrainzTooLarge, static_cast<int>(kMusicBrainzResponseLimit)));
    lookup_.progress(kTextProcessing);
    // The audio track count for a match by TOC only: first track 1 and last audio track 12 give
    // 12.
    const MusicBrainzQuery query{request.disc.id, request.disc.lastAudioTrack - request.disc.firstTrack + 1};
    auto answer = readMusicBrainzAnswer(response.body, query);
    if (auto* problem = std::get_if<std::string>(&answer))
        return lookup_.error(texts.format(kTextMusicBrainzUnreadable, problem->c_str()));
    message.payload = std::get<MusicBrainzResult>(std::move(answer));
    lookup_.post(std::move(message));
}

} // namespace cdimport
