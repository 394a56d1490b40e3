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

bool MusicBrainzExchange::start(MusicBrainzRequest request)
{
    return worker_.start([this, request = std::move(request)] { run(request); });
}

void MusicBrainzExchange::run(const MusicBrainzRequest& request)
{
    if (!spacing_.awaitTurn(worker_.cancelEvent()))
        return worker_.progress(kTextUserCanceled);
    if (!worker_.ready())
        return worker_.error(worker_.texts().text(kTextInitError));
    worker_.progress(kTextConnectingMusicBrainz);
    if (std::optional<HttpResponse> response = worker_.transfer(musicBrainzHttpRequest(request)))
        finish(request, *response);
}

void MusicBrainzExchange::finish(const MusicBrainzRequest& request, const HttpResponse& response)
{
    const base::TextLookup& texts = worker_.texts();
    base::Message message;
    message.id = kMsgMusicBrainzFinished;
    if (response.httpStatus == kHttpNotFound) {
        // The service knows neither the disc ID nor the TOC.
        message.payload = MusicBrainzResult{};
        return worker_.post(std::move(message));
    }
    if (!response.succeeded())
        return worker_.error(texts.format(kTextMusicBrainzAnswer, response.statusLine.c_str()));
    if (response.overLimit)
        return worker_.error(texts.format(kTextMusicBrainzTooLarge, static_cast<int>(kMusicBrainzResponseLimit)));
    worker_.progress(kTextProcessing);
    const MusicBrainzQuery query{request.disc.id, request.disc.lastAudioTrack - request.disc.firstTrack + 1};
    auto answer = readMusicBrainzAnswer(response.body, query);
    if (auto* problem = std::get_if<std::string>(&answer))
        return worker_.error(texts.format(kTextMusicBrainzUnreadable, problem->c_str()));
    message.payload = std::get<MusicBrainzResult>(std::move(answer));
    worker_.post(std::move(message));
}

} // namespace cdimport
