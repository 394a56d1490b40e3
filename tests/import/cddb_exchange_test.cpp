// The CDDB exchange against a loopback HTTP server: the request on the wire,
// every kind of answer, time-outs and cancellation at each step.
#include <gtest/gtest.h>

#include <any>
#include <cstdio>

#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "import/cddb_commands.h"
#include "import/cddb_exchange.h"
#include "import/cddb_response.h"
#include "import/import_messages.h"
#include "support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using cdimport::CddbCommandKind;
using testsupport::HttpAnswer;

// Upper bound for waiting until the server has recorded the requests it received.
constexpr auto kLimit = 20s;
// This body is 89 bytes, the Content-Length expected on the wire.
const std::string kQuery = "cmd=cddb+query+1f02d803+3+150+14287+34887+722&hello=me+example.org+Sonatrix+0.1.0&proto=3";

cdimport::CddbRequest requestTo(const testsupport::LoopbackHttpServer& server,
                                CddbCommandKind kind = CddbCommandKind::Query)
{
    cdimport::CddbRequest request;
    request.server = "127.0.0.1";
    request.serverPort = server.port();
    request.script = "/~cddb/cddb.cgi";
    // The read body ends in CRLF, as the one from cddbReadCommand does.
    request.command = kind == CddbCommandKind::Query
        ? kQuery
        : "cmd=cddb+read+rock+1f02d803&hello=me+example.org+Sonatrix+0.1.0&proto=3\r\n";
    request.kind = kind;
    request.connectTimeout = 5s;
    request.receiveTimeout = 5s;
    return request;
}

// One exchange with the messages it posted.
class Exchange {
public:
    // The handler is called with each message as it is posted; the cancel test uses it to cancel
    // mid-exchange.
    explicit Exchange(base::RecordingNotifier::Handler handler = {})
        : notifier(std::move(handler)), exchange(notifier, texts)
    {
    }

    // Runs the request to its end on the test's thread.
    void run(const cdimport::CddbRequest& request) { exchange.run(request); }
    std::vector<std::string> progress() const
    {
        std::vector<std::string> out;
        for (const auto& m : notifier.messagesWithId(cdimport::kMsgLookupProgress))
            out.push_back(m.text);
        return out;
    }
    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        for (const auto& m : notifier.messagesWithId(cdimport::kMsgLookupError))
            out.push_back(m.text);
        return out;
    }
    // Yields a value only when exactly one message has the id; std::any_cast throws if the payload
    // is of another type.
    template <typename Result>
    std::optional<Result> result(int id) const
    {
        auto messages = notifier.messagesWithId(id);
        if (messages.size() != 1)
            return std::nullopt;
        return std::any_cast<Result>(messages[0].payload);
    }
    // Zero when nothing was posted.
    int lastId() const { return notifier.messages().empty() ? 0 : notifier.messages().back().id; }

    // These two members are declared before exchange, so they are constructed before it is given
    // references to them in the constructor's initialiser list.
    base::TextLookup texts;
    base::RecordingNotifier notifier;
    cdimport::CddbExchange exchange;
};

// No Content-Length is sent, so the body runs until the server closes the connection.
std::string http(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

TEST(CddbExchange, RequestOnTheWireAndAnExactMatch)
{
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::raw(http("200 rock 1f02d803 The Artist / The Album\r\n")));
    Exchange run;
    run.run(requestTo(server));

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "POST /~cddb/cddb.cgi HTTP/1.0\r\n"
                                    "Host: " + server.hostAndPort() + "\r\n"
                                    "User-Agent: Sonatrix/0.1.0\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\n"
                                    "Content-Length: 89\r\n"
                                    "\r\n" + kQuery);
    // The progress texts come in this order, ending with processing; no error follows.
    EXPECT_EQ(run.progress(), (std::vector<std::string>{"Initializing WinSock...", "Connect to CDDB server...",
                                                        "Sending query command...", "Receiving query result...",
                                                        "Processing query result..."}));
    EXPECT_TRUE(run.errors().empty());
    auto result = run.result<cdimport::CddbQueryResult>(cdimport::kMsgCddbQueryFinished);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->matches.size(), 1u);
    EXPECT_EQ(result->matches[0].discId, "1f02d803");
    // The finished message is the last one posted, so nothing follows the result.
    EXPECT_EQ(run.lastId(), cdimport::kMsgCddbQueryFinished);
}

TEST(CddbExchange, ThroughAProxyTheRequestLineHoldsTheAbsoluteUri)
{
    testsupport::LoopbackHttpServer proxy;
    proxy.addAnswer(HttpAnswer::raw(http("202 No match for disc ID 1f02d803.\r\n")));
    cdimport::CddbRequest request = requestTo(proxy);
    request.server = "cddb.example.org";
    request.serverPort = 80;
    request.useProxy = true;
    request.proxyHost = "127.0.0.1";
    request.proxyPort = proxy.port();
    Exchange run;
    run.run(request);

    ASSERT_EQ(proxy.requests().size(), 1u);
    // Through a proxy the request line carries the full URI, and Host names the CDDB server
    // without port 80.
    EXPECT_EQ(proxy.requests()[0], "POST http://cddb.example.org/~cddb/cddb.cgi HTTP/1.0\r\n"
                                   "Host: cddb.example.org\r\n"
                                   "User-Agent: Sonatrix/0.1.0\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: 89\r\n"
                                   "\r\n" + kQuery);
    auto result = run.result<cdimport::CddbQueryResult>(cdimport::kMsgCddbQueryFinished);
    ASSERT_TRUE(result);
    // A 202 "no match" is a result with no matches, not an error.
    EXPECT_EQ(result->status, 202);
    EXPECT_TRUE(result->matches.empty());
}

TEST(CddbExchange, ThreeCandidatesThenReadingTheSecond)
{
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::raw(http("211 Found inexact matches, list follows (until terminating `.')\r\n"
                                          "rock 1f02d803 Artist A / Album A\r\n"
                                          "jazz 2a02d804 Artist B / Album B\r\n"
                                          "misc 3b02d805 Artist C / Album C\r\n"
                                          ".\r\n")));
    // Answers are handed out in order, so this one goes to the second exchange.
    server.addAnswer(HttpAnswer::raw(http("210 jazz 2a02d804 CD database entry follows\r\n"
                                          "DTITLE=Artist B / Album B\r\n"
                                          "TTITLE0=One\r\n"
                                          "TTITLE0= and a half\r\n"
                                          "TTITLE1=Two\r\n"
                                          ".\r\n")));
    Exchange query;
    query.run(requestTo(server));
    auto matches = query.result<cdimport::CddbQueryResult>(cdimport::kMsgCddbQueryFinished);
    ASSERT_TRUE(matches);
    ASSERT_EQ(matches->matches.size(), 3u);

    const cdimport::CddbMatch& chosen = matches->matches[1];
    cdimport::CddbRequest read = requestTo(server, CddbCommandKind::Read);
    // cddbReadCommand turns "@" and spaces into "+", as the expected body below shows.
    read.command = cdimport::cddbReadCommand(chosen.category, chosen.discId, "me@example.org", "Sonatrix 0.1.0");
    Exchange reading;
    reading.run(read);
    ASSERT_EQ(server.requests().size(), 2u);
    const std::string body = "cmd=cddb+read+jazz+2a02d804&hello=me+example.org+Sonatrix+0.1.0&proto=3\r\n";
    EXPECT_TRUE(server.requests()[1].ends_with("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body))
        << server.requests()[1];
    auto entry = reading.result<cdimport::CddbReadResult>(cdimport::kMsgCddbReadFinished);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->discTitle, "Artist B / Album B");
    // A repeated TTITLE line appends to the same track's title.
    EXPECT_EQ(entry->tracks, (std::vector<cdimport::CddbTrackTitle>{{0, "One and a half"}, {1, "Two"}}));
}

// Answers that are not what a CDDB server sends: the user sees the server's
// own line, or what was received.
TEST(CddbExchange, RefusalsAndStrangeAnswers)
{
    struct Case {
        const char* what;
        std::string answer;
        std::string error; // empty: the exchange ends with its result
    };
    // A 500 reply adds a hint about the e-mail address; HTTP errors show their status line; a web
    // page shows its first line; an empty body shows the HTTP status line; bytes 0xFF and 0xFE are
    // shown as two-byte UTF-8 sequences.
    const Case cases[] = {
        {"CDDB refuses the greeting", http("500 Unknown developer email\r\n"),
         "The CDDB server answered: 500 Unknown developer email\nIf it does not accept your address, enter a "
         "registered e-mail address as \"Email\" in the CDDB options."},
        {"HTTP error", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot here!",
         "The CDDB server answered: HTTP/1.1 404 Not Found"},
        {"HTTP error without a body", "HTTP/1.0 503 Service Unavailable\r\n\r\n",
         "The CDDB server answered: HTTP/1.0 503 Service Unavailable"},
        {"a web page", http("<html><body>Welcome</body></html>\r\n"),
         "The CDDB server answered: <html><body>Welcome</body></html>"},
        {"an empty answer", http(""), "The CDDB server answered: HTTP/1.0 200 OK"},
        {"binary garbage", http(std::string("\x01\xff\xfe garbage", 11)), "The CDDB server answered: \x01\xc3\xbf\xc3\xbe garbage"},
        {"no match", http("202 No match for disc ID 1f02d803.\r\n"), ""},
    };
    for (const Case& c : cases) {
        testsupport::LoopbackHttpServer server;
        server.addAnswer(HttpAnswer::raw(c.answer));
        Exchange run;
        run.run(requestTo(server));
        if (c.error.empty()) {
            EXPECT_TRUE(run.errors().empty()) << c.what;
            // Without an error the run ends with the query result as its last message.
            EXPECT_EQ(run.lastId(), cdimport::kMsgCddbQueryFinished) << c.what;
        } else {
            EXPECT_EQ(run.errors(), std::vector<std::string>{c.error}) << c.what;
            EXPECT_EQ(run.lastId(), cdimport::kMsgLookupError) << c.what;
        }
    }
}

TEST(CddbExchange, AnswerThatIsNotHttpIsATransportError)
{
    testsupport::LoopbackHttpServer server;
    // With no HTTP status line the answer fails as a transport error with code 1, not as a CDDB
    // reply.
    server.addAnswer(HttpAnswer::raw("500 Unknown developer email\r\n"));
    Exchange run;
    run.run(requestTo(server));
    ASSERT_EQ(run.errors().size(), 1u);
    EXPECT_TRUE(run.errors()[0].starts_with("Windows socket error (code  = 1).\n")) << run.errors()[0];
}

TEST(CddbExchange, ACutOffAnswerIsReadAsFarAsItCame)
{
    testsupport::LoopbackHttpServer server;
    const std::string part = "210 rock 1f02d803\r\nDTITLE=Artist / Album\r\nTTITLE0=One\r\nTTITLE1=Tw";
    // The connection closes long before the announced 500 bytes.
    server.addAnswer(HttpAnswer::raw("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n" + part));
    Exchange run;
    run.run(requestTo(server, CddbCommandKind::Read));
    auto entry = run.result<cdimport::CddbReadResult>(cdimport::kMsgCddbReadFinished);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->discTitle, "Artist / Album");
    // The unfinished last line "TTITLE1=Tw" is dropped, and no terminating "." is needed.
    EXPECT_EQ(entry->tracks, (std::vector<cdimport::CddbTrackTitle>{{0, "One"}}));
}

// A read entry of 25 tracks with long titles, as far larger than the old
// 10 KiB cut: every title arrives. Past the limit the lookup fails instead.
TEST(CddbExchange, AnEntryIsReadWholeUpToTheLimitAndALongerOneFails)
{
    std::string entry = "210 rock 1f02d803\r\nDTITLE=Artist / Album\r\n";
    // Each title is 600 characters of one letter; track 24's letter is 'y'.
    for (int i = 0; i < 25; ++i)
        entry += "TTITLE" + std::to_string(i) + "=" + std::string(600, static_cast<char>('a' + i)) + "\r\n";
    entry += ".\r\n";
    ASSERT_GT(entry.size(), 15000u);
    std::string huge = "210 rock 1f02d803\r\nDTITLE=Artist / Album\r\n";
    // Grows just past kCddbResponseLimit, the 1048576 bytes named in the error.
    while (huge.size() <= cdimport::kCddbResponseLimit)
        huge += "EXTD=" + std::string(1000, 'x') + "\r\n";
    huge += "TTITLE0=One\r\n.\r\n";

    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::ok(entry));
    server.addAnswer(HttpAnswer::ok(huge));
    Exchange whole;
    whole.run(requestTo(server, CddbCommandKind::Read));
    auto result = whole.result<cdimport::CddbReadResult>(cdimport::kMsgCddbReadFinished);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->tracks.size(), 25u);
    // Titles are cut to 255 characters.
    EXPECT_EQ(result->tracks[24].title, std::string(255, 'y'));

    Exchange tooLarge;
    tooLarge.run(requestTo(server, CddbCommandKind::Read));
    EXPECT_EQ(tooLarge.errors(), (std::vector<std::string>{"The CDDB answer is longer than 1048576 bytes; "
                                                           "the lookup was stopped."}));
    // After the error no result is posted.
    EXPECT_FALSE(tooLarge.result<cdimport::CddbReadResult>(cdimport::kMsgCddbReadFinished));
}

TEST(CddbExchange, SlowAnswerThatKeepsComingIsRead)
{
    testsupport::LoopbackHttpServer server;
    // Each pause is far shorter than the 5 s receive time-out, which is taken between chunks, so
    // the slow answer is read whole.
    server.addAnswer(HttpAnswer()
                         .send("HTTP/1.0 200 OK\r\n\r\n200 rock 1f02d803 Slow")
                         .pause(100ms)
                         .send(" / Coach")
                         .pause(100ms)
                         .send("\r\n"));
    Exchange run;
    run.run(requestTo(server));
    auto result = run.result<cdimport::CddbQueryResult>(cdimport::kMsgCddbQueryFinished);
    ASSERT_TRUE(result);
    // The match title is the part after the slash.
    EXPECT_EQ(result->matches.at(0).title, "Coach");
}

TEST(CddbExchange, SilenceLongerThanTheReceiveTimeOutEndsTheExchange)
{
    // Silence is tested both before any byte arrives and after part of the answer.
    for (bool afterSomeBytes : {false, true}) {
        testsupport::LoopbackHttpServer server;
        HttpAnswer answer;
        if (afterSomeBytes)
            answer.send("HTTP/1.0 200 OK\r\n\r\n200 rock");
        // hold keeps the connection open without sending anything more.
        server.addAnswer(answer.hold());
        cdimport::CddbRequest request = requestTo(server);
        request.receiveTimeout = 200ms;
        Exchange run;
        run.run(request);
        // Lets the held connection end so the server can shut down.
        server.release();
        ASSERT_EQ(run.errors().size(), 1u);
        // Either way, 200 ms of silence gives code 28 and the transport's time-out text.
        EXPECT_EQ(run.errors()[0], "Windows socket error (code  = 28).\nTimeout was reached");
        EXPECT_EQ(run.lastId(), cdimport::kMsgLookupError);
    }
}

TEST(CddbExchange, NoServerListening)
{
    int port = 0;
    {
        testsupport::LoopbackHttpServer closed;
        // Once the server is destroyed its port is closed.
        port = closed.port();
    }
    cdimport::CddbRequest request;
    // The port rides in the server string; serverPort is left at its default.
    request.server = "127.0.0.1:" + std::to_string(port);
    request.script = "/~cddb/cddb.cgi";
    Exchange run;
    run.run(request);
    ASSERT_EQ(run.errors().size(), 1u);
    EXPECT_TRUE(run.errors()[0].starts_with("Windows socket error (code  = 7).\n")) << run.errors()[0];
    // Progress stops at the connect step.
    EXPECT_EQ(run.progress().back(), "Connect to CDDB server...");
}

// A cancel as each progress message goes out ends the exchange at its next
// check with "User Canceled." and nothing after it.
TEST(CddbExchange, CancelAtEveryStep)
{
    struct Case {
        int step;
        std::size_t requestsRead; // what the server received
    };
    // Cancelling at Initializing, Connecting or Sending stops the exchange before the server
    // records a request; at Receiving the request has already arrived.
    for (const Case& c : {Case{cdimport::kTextInitializing, 0}, Case{cdimport::kTextConnecting, 0},
                          Case{cdimport::kTextSending, 0}, Case{cdimport::kTextReceiving, 1}}) {
        testsupport::LoopbackHttpServer server;
        server.addAnswer(HttpAnswer().hold());
        const std::string stepText = base::TextLookup().text(c.step);
        // The handler is built before the Exchange it belongs to, so it reaches the exchange
        // through this pointer, set once construction is done.
        cdimport::CddbExchange* exchange = nullptr;
        Exchange run([&](const base::Message& m) {
            if (m.id == cdimport::kMsgLookupProgress && m.text == stepText)
                exchange->cancel();
        });
        exchange = &run.exchange;
        run.run(requestTo(server));
        server.release();
        EXPECT_EQ(run.progress().back(), "User Canceled.") << stepText;
        // The cancel notice is the last message and no error is posted.
        EXPECT_EQ(run.lastId(), cdimport::kMsgLookupProgress) << stepText;
        EXPECT_TRUE(run.errors().empty()) << stepText;
        if (c.requestsRead > 0) {
            // Waits for the request to be recorded so the count below does not race the server's
            // thread.
            EXPECT_TRUE(server.waitForRequests(c.requestsRead, kLimit)) << stepText;
        }
        // After stop, no later request can change the count.
        server.stop();
        EXPECT_EQ(server.requests().size(), c.requestsRead) << stepText;
    }
}

} // namespace
