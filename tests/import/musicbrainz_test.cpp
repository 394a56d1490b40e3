// The MusicBrainz answer reader, the request spacing and the exchange against
// a loopback server.
#include <gtest/gtest.h>

#include <any>
#include <mutex>
#include <variant>

#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "base/worker_threads.h"
#include "import/import_messages.h"
#include "import/musicbrainz_exchange.h"
#include "import/musicbrainz_response.h"
#include "support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HttpAnswer;

const std::string kDiscId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";
// The second field is the track count media are matched against, as the test that asks with 7
// shows.
const cdimport::MusicBrainzQuery kQuery{kDiscId, 6};

// Six tracks titled "prefix n", so a title shows which release it came from.
std::string tracksJson(const std::string& prefix)
{
    std::string out = "[";
    for (int i = 1; i <= 6; ++i)
        out += (i > 1 ? "," : "") + std::string("{\"position\":") + std::to_string(i) + ",\"number\":\""
            + std::to_string(i) + "\",\"title\":\"" + prefix + " " + std::to_string(i)
            + "\",\"length\":200000,\"recording\":{\"id\":\"r\",\"title\":\"Recording\"}}";
    return out + "]";
}

// Each release has two media: the first lists another disc and nine tracks with none given, the
// second lists discListed with six tracks. The reader must name the disc from the medium listing
// the ID, not the first one. The artist credits join through their joinphrases into "Artist A &
// Artist B".
std::string releaseJson(const std::string& id, const std::string& title, const std::string& country,
                        const std::string& discListed)
{
    return R"({"id":")" + id + R"(","title":")" + title + R"(","status":"Official","country":")" + country
        + R"(","date":"1999-05-01","artist-credit":[{"name":"Artist A","joinphrase":" & ","artist":{"id":"a","name":"Artist A"}},{"name":"Artist B","joinphrase":"","artist":{"id":"b","name":"Artist B"}}],)"
        + R"("media":[{"position":1,"format":"CD","track-count":9,"discs":[{"id":"someOtherDisc","sectors":1}],"tracks":[]},)"
        + R"({"position":2,"format":"CD","track-count":6,"discs":[{"id":")" + discListed + R"(","sectors":95462}],"tracks":)"
        + tracksJson(title) + "}]}";
}

std::string discAnswer(const std::vector<std::string>& releases)
{
    // A disc ID lookup answer: the disc with its sectors and six offsets, then the releases given,
    // joined with commas.
    std::string out = R"({"id":")" + kDiscId + R"(","sectors":95462,"offset-count":6,"offsets":[150,15363,32314,46592,63414,80489],"releases":[)";
    for (std::size_t i = 0; i < releases.size(); ++i)
        out += (i ? "," : "") + releases[i];
    return out + "]}";
}

// Records any error as a test failure and returns an empty result, so the caller's own checks
// still run.
cdimport::MusicBrainzResult readOk(const std::string& json, const cdimport::MusicBrainzQuery& query = kQuery)
{
    auto answer = cdimport::readMusicBrainzAnswer(json, query);
    if (auto* error = std::get_if<std::string>(&answer))
        ADD_FAILURE() << *error;
    auto* result = std::get_if<cdimport::MusicBrainzResult>(&answer);
    return result ? *result : cdimport::MusicBrainzResult{};
}

TEST(MusicBrainzAnswer, OneReleaseNamesTheDiscFromTheMediumThatListsIt)
{
    const auto result = readOk(discAnswer({releaseJson("rel-1", "The Album", "GB", kDiscId)}));
    ASSERT_EQ(result.releases.size(), 1u);
    const cdimport::MusicBrainzRelease& r = result.releases[0];
    EXPECT_EQ(r.artist, "Artist A & Artist B");
    EXPECT_EQ(r.album, "The Album");
    EXPECT_EQ(r.country, "GB");
    EXPECT_EQ(r.date, "1999-05-01");
    EXPECT_EQ(r.discId, kDiscId);
    EXPECT_EQ(r.releaseId, "rel-1");
    EXPECT_EQ(r.names.artist, "Artist A & Artist B");
    EXPECT_EQ(r.names.album, "The Album");
    ASSERT_EQ(r.names.trackTitles.size(), 6u);
    EXPECT_EQ(r.names.trackTitles.at(0), "The Album 1");
    EXPECT_EQ(r.names.trackTitles.at(5), "The Album 6");
}

TEST(MusicBrainzAnswer, TwoReleasesAreTwoCandidatesInAnswerOrder)
{
    const auto result = readOk(discAnswer({releaseJson("rel-1", "First", "GB", kDiscId),
                                           releaseJson("rel-2", "Second", "US", kDiscId)}));
    ASSERT_EQ(result.releases.size(), 2u);
    EXPECT_EQ(result.releases[0].releaseId, "rel-1");
    EXPECT_EQ(result.releases[1].releaseId, "rel-2");
    EXPECT_EQ(result.releases[1].country, "US");
    EXPECT_EQ(result.releases[1].names.trackTitles.at(2), "Second 3");
}

TEST(MusicBrainzAnswer, NoReleasesIsNoMatch)
{
    EXPECT_TRUE(readOk(discAnswer({})).releases.empty());
    // Both the disc form and the release-list form of an empty answer must give no candidates.
    EXPECT_TRUE(readOk(R"({"release-count":0,"release-offset":0,"releases":[]})").releases.empty());
}

TEST(MusicBrainzAnswer, TocOnlyMatchTakesTheMediumWithTheDiscsTrackCount)
{
    // A fuzzy TOC lookup: the release list at the top, media without our ID.
    const std::string json = R"({"release-count":1,"release-offset":0,"releases":[)"
        + releaseJson("rel-9", "Fuzzy", "DE", "aDifferentDiscId") + "]}";
    const auto result = readOk(json);
    ASSERT_EQ(result.releases.size(), 1u);
    // No medium lists the queried ID here, so the candidate carries no disc ID.
    EXPECT_EQ(result.releases[0].discId, "");
    EXPECT_EQ(result.releases[0].names.trackTitles.at(0), "Fuzzy 1");
    // A release without a medium of six tracks is no candidate.
    EXPECT_TRUE(readOk(json, {kDiscId, 7}).releases.empty());
}

TEST(MusicBrainzAnswer, MissingAndMistypedMembersGiveEmptyTexts)
{
    // Wrong types all through: a numeric id, a title array, a string artist credit, a medium that
    // is the number 5 and releases that are 3 and "x". Only the first release is expected to
    // count, with empty texts where the types are wrong.
    const std::string json = R"({"releases":[{"id":7,"title":["x"],"artist-credit":"nobody","media":[{"discs":[{"id":")"
        + kDiscId + R"("}],"tracks":[{"position":2,"title":null,"recording":{"title":"From the recording"}},)"
        + R"({"position":-4,"title":"Negative"},{"position":1e300,"title":"Huge"},{"title":"After two"},)"
        + R"({"position":99,"title":"Last"},{"position":100,"title":"Too far"}],"data-tracks":[{"title":"Data"}]},5]},3,"x"]})";
    const auto result = readOk(json);
    ASSERT_EQ(result.releases.size(), 1u);
    const cdimport::MusicBrainzRelease& r = result.releases[0];
    EXPECT_EQ(r.releaseId, "");
    EXPECT_EQ(r.album, "");
    EXPECT_EQ(r.artist, "");
    // A position that is no whole number counts as missing: the next after the last.
    EXPECT_EQ(r.names.trackTitles, (std::map<int, std::string>{
                                       {1, "From the recording"}, {2, "Huge"}, {3, "After two"}, {98, "Last"}}));
}

TEST(MusicBrainzAnswer, DocumentsThatAreNotADiscAnswerGiveAnError)
{
    // Each document must give a non-empty error rather than a result: empty, truncated, an array,
    // null, non-array releases, an error object, trailing text, a byte that is not UTF-8 and
    // 100000 unclosed brackets.
    for (const std::string& document : std::vector<std::string>{"", "{", "[]", "null", "{\"releases\":5}", "{\"error\":\"Not Found\"}",
                                       "{\"releases\":[] } trailing", std::string("{\"a\":\"\xff\"}"),
                                       std::string(100000, '[')}) {
        auto answer = cdimport::readMusicBrainzAnswer(document, kQuery);
        ASSERT_TRUE(std::holds_alternative<std::string>(answer)) << document.substr(0, 40);
        EXPECT_FALSE(std::get<std::string>(answer).empty());
    }
}

// Time as the spacing sees it: pauses advance it at once, or hold until the
// cancel event when `blocking`.
class TestPacer final : public base::Pacer {
public:
    // now and pause are called on the worker thread in the cancel test while the test thread
    // reads, so every access takes the mutex.
    std::chrono::milliseconds now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    bool pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop) override
    {
        {
            std::lock_guard lock(mutex_);
            // Each requested wait is recorded before any blocking, so tests can compare the
            // intervals asked for.
            pauses_.push_back(interval);
        }
        if (blocking) {
            waiting.set();
            // Signals that the wait has begun, then returns true only if the stop event is set
            // within an hour; with no event it returns false at once.
            return stop && stop->wait(1h);
        }
        std::lock_guard lock(mutex_);
        // Without blocking, time jumps by the whole interval, so the next turn sees it as passed.
        now_ += interval;
        return false;
    }
    void advance(std::chrono::milliseconds by)
    {
        std::lock_guard lock(mutex_);
        now_ += by;
    }
    std::vector<std::chrono::milliseconds> pauses() const
    {
        std::lock_guard lock(mutex_);
        return pauses_;
    }

    bool blocking = false;
    base::ManualResetEvent waiting;

private:
    mutable std::mutex mutex_;
    // The clock starts at 100000 ms rather than zero.
    std::chrono::milliseconds now_{100000};
    std::vector<std::chrono::milliseconds> pauses_;
};

// First turn at 100000 ms needs no wait; after 300 ms the second waits 700, so turns are 1000 ms
// apart. That pause moves the clock to 101000, and 1500 more puts the third turn well past the
// interval, so one pause in all is recorded.
TEST(RequestSpacing, OneTurnPerIntervalAndCancellableWaits)
{
    auto pacer = std::make_shared<TestPacer>();
    cdimport::RequestSpacing spacing(pacer);
    base::ManualResetEvent cancel;
    EXPECT_TRUE(spacing.awaitTurn(cancel));
    pacer->advance(300ms);
    EXPECT_TRUE(spacing.awaitTurn(cancel)); // waits the remaining 700 ms
    pacer->advance(1500ms);
    EXPECT_TRUE(spacing.awaitTurn(cancel)); // no wait
    EXPECT_EQ(pacer->pauses(), std::vector<std::chrono::milliseconds>{700ms});

    cancel.set();
    // Once cancel is set, awaitTurn returns false.
    EXPECT_FALSE(spacing.awaitTurn(cancel));
}

cdimport::MusicBrainzRequest requestTo(const testsupport::LoopbackHttpServer& server)
{
    cdimport::MusicBrainzRequest request;
    request.server = "http://" + server.hostAndPort() + "/";
    request.disc.id = kDiscId;
    // The TOC as libdiscid writes it: first track, last track, lead-out, then the six offsets.
    request.disc.tocString = "1 6 95462 150 15363 32314 46592 63414 80489";
    request.disc.firstTrack = 1;
    request.disc.lastAudioTrack = 6;
    request.contact = "me@example.org";
    request.connectTimeout = 5s;
    request.receiveTimeout = 5s;
    return request;
}

// One lookup with the messages it posted.
struct Lookup {
    // exchange is built from notifier and lookupTexts, so they must stay declared before it:
    // members are built in declaration order.
    explicit Lookup(cdimport::RequestSpacing& spacing, base::RecordingNotifier::Handler handler = {})
        : notifier(std::move(handler)), exchange(notifier, lookupTexts, spacing)
    {
    }
    // Runs the lookup to its end on the test's thread.
    void run(const cdimport::MusicBrainzRequest& request) { exchange.run(request); }
    std::vector<std::string> texts(int id) const
    {
        std::vector<std::string> out;
        for (const auto& m : notifier.messagesWithId(id))
            out.push_back(m.text);
        return out;
    }
    std::optional<cdimport::MusicBrainzResult> result() const
    {
        // Exactly one finished message counts as a result; any_cast throws if its payload is not a
        // MusicBrainzResult.
        auto finished = notifier.messagesWithId(cdimport::kMsgMusicBrainzFinished);
        if (finished.size() != 1)
            return std::nullopt;
        return std::any_cast<cdimport::MusicBrainzResult>(finished[0].payload);
    }

    base::TextLookup lookupTexts;
    base::RecordingNotifier notifier;
    cdimport::MusicBrainzExchange exchange;
};

TEST(MusicBrainzExchange, RequestOnTheWireAndOneRelease)
{
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::ok(discAnswer({releaseJson("rel-1", "The Album", "GB", kDiscId)}), "application/json"));
    cdimport::RequestSpacing spacing(std::make_shared<TestPacer>());
    Lookup lookup(spacing);
    lookup.run(requestTo(server));

    ASSERT_EQ(server.requests().size(), 1u);
    // The whole request as sent: spaces in the TOC become '+', the includes and JSON format are
    // asked for, and the contact goes into the User-Agent.
    EXPECT_EQ(server.requests()[0],
              "GET /ws/2/discid/49HHV7Eb8UKF3aQiNmu1GR8vKTY-?toc=1+6+95462+150+15363+32314+46592+63414+80489"
              "&inc=artist-credits+recordings&fmt=json HTTP/1.1\r\n"
              "Host: " + server.hostAndPort() + "\r\n"
              "User-Agent: Sonatrix/0.1.0 ( me@example.org )\r\n"
              "Accept: application/json\r\n"
              "\r\n");
    EXPECT_EQ(lookup.texts(cdimport::kMsgLookupProgress),
              (std::vector<std::string>{"Connect to MusicBrainz server...", "Sending query command...",
                                        "Receiving query result...", "Processing query result..."}));
    auto result = lookup.result();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->releases.size(), 1u);
    EXPECT_EQ(result->releases[0].names.album, "The Album");
}

TEST(MusicBrainzExchange, AnswersAndTheirEndings)
{
    struct Case {
        const char* what;
        HttpAnswer answer;
        std::string error; // empty: finished, with this many releases
        std::size_t releases = 0;
    };
    // One byte over the limit; the expected error gives the limit as 8388608 bytes.
    const std::string tooLarge(cdimport::kMusicBrainzResponseLimit + 1, ' ');
    const Case cases[] = {
        {"two releases", HttpAnswer::ok(discAnswer({releaseJson("a", "A", "GB", kDiscId), releaseJson("b", "B", "US", kDiscId)})), "", 2},
        {"unknown disc", HttpAnswer::raw("HTTP/1.1 404 Not Found\r\nContent-Length: 23\r\n\r\n{\"error\":\"Not Found\"}  "), "", 0},
        {"rate limited", HttpAnswer::raw("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"),
         "The MusicBrainz server answered: HTTP/1.1 503 Service Unavailable"},
        {"malformed", HttpAnswer::ok("{\"releases\": [ {\"id\": "),
         "The MusicBrainz answer could not be read: [json.exception.parse_error.101] parse error at line 1, column "
         "23: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"too large", HttpAnswer::ok(tooLarge), "The MusicBrainz answer is longer than 8388608 bytes and was not read."},
    };
    for (const Case& c : cases) {
        testsupport::LoopbackHttpServer server;
        server.addAnswer(c.answer);
        cdimport::RequestSpacing spacing(std::make_shared<TestPacer>());
        Lookup lookup(spacing);
        lookup.run(requestTo(server));
        if (c.error.empty()) {
            auto result = lookup.result();
            ASSERT_TRUE(result) << c.what;
            EXPECT_EQ(result->releases.size(), c.releases) << c.what;
            EXPECT_TRUE(lookup.texts(cdimport::kMsgLookupError).empty()) << c.what;
        } else {
            EXPECT_EQ(lookup.texts(cdimport::kMsgLookupError), std::vector<std::string>{c.error}) << c.what;
            EXPECT_FALSE(lookup.result()) << c.what;
        }
    }
}

// Both lookups share one spacing: the first takes its turn at once, so the second, with the clock
// unmoved, pauses the full 1000 ms.
TEST(MusicBrainzExchange, SecondLookupWaitsForItsTurn)
{
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::ok(discAnswer({})));
    server.addAnswer(HttpAnswer::ok(discAnswer({})));
    auto pacer = std::make_shared<TestPacer>();
    cdimport::RequestSpacing spacing(pacer);
    Lookup first(spacing);
    first.run(requestTo(server));
    Lookup second(spacing);
    second.run(requestTo(server));
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(pacer->pauses(), std::vector<std::chrono::milliseconds>{1000ms});
}

TEST(MusicBrainzExchange, CancelWhileWaitingForTheTurnSendsNothing)
{
    testsupport::LoopbackHttpServer server;
    auto pacer = std::make_shared<TestPacer>();
    cdimport::RequestSpacing spacing(pacer);
    base::ManualResetEvent never;
    // This turn is taken on the spacing directly, so the lookup's own turn has to wait.
    ASSERT_TRUE(spacing.awaitTurn(never)); // a request went out just now
    pacer->blocking = true;
    Lookup lookup(spacing);
    base::ManualResetEvent stop;
    base::WorkerThreads worker(lookup.notifier, stop);
    worker.start([&lookup, request = requestTo(server)] { lookup.exchange.run(request); });
    // Waits until the worker is held in pause, so the cancel arrives while it is waiting for its
    // turn.
    ASSERT_TRUE(pacer->waiting.wait(20s));
    lookup.exchange.cancel();
    worker.joinAll();
    // The test expects cancel to end the pause: only "User Canceled." is posted and no request
    // reaches the server.
    EXPECT_EQ(lookup.texts(cdimport::kMsgLookupProgress), std::vector<std::string>{"User Canceled."});
    // The server is stopped before its request list is read.
    server.stop();
    EXPECT_TRUE(server.requests().empty());
}

TEST(MusicBrainzExchange, CancelWhileTheServerIsSilent)
{
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer().hold());
    cdimport::RequestSpacing spacing(std::make_shared<TestPacer>());
    // The handler is set up before the Lookup exists, so it reaches the exchange through this
    // pointer, filled once the Lookup is built.
    cdimport::MusicBrainzExchange* exchange = nullptr;
    Lookup lookup(spacing, [&](const base::Message& m) {
        // Cancels as soon as the exchange says it is receiving, while the held answer has not
        // come.
        if (m.text == "Receiving query result...")
            exchange->cancel();
    });
    exchange = &lookup.exchange;
    lookup.run(requestTo(server));
    // run has returned by now, so the cancel ended the receive; release only frees the held
    // answer.
    server.release();
    EXPECT_EQ(lookup.texts(cdimport::kMsgLookupProgress).back(), "User Canceled.");
    EXPECT_TRUE(lookup.texts(cdimport::kMsgLookupError).empty());
    EXPECT_FALSE(lookup.result());
}

} // namespace
