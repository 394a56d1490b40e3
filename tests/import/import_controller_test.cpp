// The "Import Audio CD Tracks" dialog's rules against the virtual drive and
// a loopback server: the disc's rows, names from Cdplayer.ini and CD-TEXT,
// medium changes, CDDB and MusicBrainz lookups with the inexact-match
// choice, failures, closing during a lookup, and the start of an extraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/ini_profile.h"
#include "base/message_queue.h"
#include "base/recording_notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "disc/toc.h"
#include "encode/cd_text_pack_builder.h"
#include "import/extract_thread.h"
#include "import/import_controller.h"
#include "import/import_messages.h"
#include "import/musicbrainz_disc_id.h"
#include "layout/layout_messages.h"
#include "reader_rig.h"
#include "support/loopback_http_server.h"
#include "support/scsi_target_port.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cdimport::ImportController;
using cdimport::ImportRow;
using testsupport::HttpAnswer;

// Track 1 [0, 1500), track 2 [1500, 3000), track 3 [3000, 4875).
const std::vector<std::uint32_t> kStarts{0, 1500, 3000};
constexpr std::uint32_t kLeadOut = 4875;
// The exact CDDB query body expected for this disc. Each offset is a track start plus the
// 150-block lead-in (0→150, 1500→1650, 3000→3150). The last number is the disc length in seconds:
// (4875 + 150) / 75 = 67.
const std::string kQuery = "cmd=cddb+query+0c004103+3+150+1650+3150+67&hello=me+example.org+Sonatrix+0.1.0&proto=3";

// A pacer with virtual time. pause never sleeps: it advances now by the interval, so the spacing
// between server requests costs no real time in these tests.
class InstantClock final : public base::Pacer {
public:
    std::chrono::milliseconds now() const override { return now_; }
    bool pause(std::chrono::milliseconds interval, const base::ManualResetEvent* stop) override
    {
        now_ += interval;
        // Reports a stop only when an event is given and already set. A null stop lets every pause
        // run to its end.
        return stop && stop->isSet();
    }

private:
    std::chrono::milliseconds now_{0};
};

// The CD-TEXT packs of a disc (block 0, English), as the burner builds them.
std::vector<std::uint8_t> cdTextPacks(const std::string& album, const std::string& performer,
                                      const std::vector<std::string>& titles)
{
    // Every track gets the same 1500-block length, because only the number of titles matters for
    // the packs built here.
    disc::Toc toc;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        disc::Track t;
        t.setLength(disc::Msf(1500));
        toc.append(t);
    }
    toc.setCdTextLanguage(0, 9);
    toc.addCdTextItem(0, disc::CdTextEntry::latin1(disc::CdTextPackType::TITLE, 0, album));
    toc.addCdTextItem(0, disc::CdTextEntry::latin1(disc::CdTextPackType::PERFORMER, 0, performer));
    for (std::size_t i = 0; i < titles.size(); ++i)
        toc.addCdTextItem(static_cast<int>(i) + 1,
                          disc::CdTextEntry::latin1(disc::CdTextPackType::TITLE, 0, titles[i]));
    encode::CdTextPackBuilder builder(toc);
    // The encoder must return 0. A failure is recorded against the test, but whatever packs exist
    // are still returned.
    EXPECT_EQ(builder.encode(), 0);
    std::vector<std::uint8_t> bytes;
    // The packs are joined in builder order into one byte stream, the form the virtual drive
    // serves as the disc's CD-TEXT.
    for (const auto& pack : builder.packs())
        bytes.insert(bytes.end(), pack.begin(), pack.end());
    return bytes;
}

// Wraps a body in a minimal HTTP/1.0 200 answer, so the CDDB protocol's own status line ends up as
// the first line of the body.
std::string http(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

std::string readText(const fs::path& file)
{
    // Binary mode keeps the line endings as stored, so comparisons see the exact bytes the
    // controller wrote.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects only the title column, in row order, so tests can compare names without lengths or
// checks.
std::vector<std::string> titles(const cdimport::ImportView& view)
{
    std::vector<std::string> out;
    for (const ImportRow& row : view.rows)
        out.push_back(row.title);
    return out;
}

// The fixture is at once the dialog's view, the inexact-match chooser and the extraction runner.
// Every callback the controller makes lands in the fields below.
class ImportDialogRules : public testing::Test,
                          public base::ViewObserver<cdimport::ImportView>,
                          public cdimport::MatchChooser,
                          public cdimport::ExtractionRunner {
protected:
    // Keeps a copy of the latest view and counts renders. Tests compare the count before and after
    // a step to show that nothing was redrawn.
    void viewChanged(const cdimport::ImportView& view) override
    {
        shown = view;
        ++renders;
    }
    void closeView(bool) override { ++closes; }
    // Records every choice offered and answers with nextChoice. An empty optional acts as the user
    // cancelling the choice.
    std::optional<std::size_t> choose(const cdimport::MatchChoice& choice) override
    {
        choices.push_back(choice);
        return nextChoice;
    }
    // Called from extract. It records whether commands were enabled at that moment, then polls the
    // medium to see whether a poll during the extraction redraws the view.
    void runExtraction(cdimport::ExtractJob job) override
    {
        enabledWhileExtracting = shown.commandsEnabled;
        const int before = renders;
        controller->pollMedium(); // the window's timer keeps running meanwhile
        pollRendered = renders != before;
        jobs.push_back(std::move(job));
    }

    // Points both lookups at the loopback server, and the database and temp folder into the test's
    // own directory.
    cdimport::ImportSettings settings() const
    {
        cdimport::ImportSettings s;
        s.cdPlayerDatabase = dir.path() / "Cdplayer.ini";
        s.cddbServer = server.hostAndPort();
        s.queryScript = "/~cddb/cddb.cgi";
        s.email = "me@example.org";
        s.musicBrainzServer = "http://" + server.hostAndPort();
        // The three trailing slashes are deliberate: the extraction job must come out with a
        // single trailing '/'.
        s.tempDir = (dir.path() / "temp").string() + "///";
        return s;
    }

    // Creates a fresh controller, replacing any earlier one, and waits for its first drive job so
    // the view already shows the disc.
    void open(cdimport::ImportSettings s, device::PromptingTransportMaker maker = {})
    {
        // Without a maker, the controller gets the rig's transport, which serves the single
        // virtual drive.
        if (!maker)
            maker = [this](int, base::Prompter&) -> std::unique_ptr<device::ScsiTransport> {
                return rig.makeTransport();
            };
        controller = std::make_unique<ImportController>(
            std::move(s), ImportController::Services{texts, prompter, messages, *this, spacing, std::move(maker)});
        // The observer is attached before open so the very first render reaches the fixture.
        controller->setObserver(this);
        controller->open();
        settle();
    }

    // Drive commands run on the controller's worker: hands its messages over until the job has ended.
    void settle() { cdimport::waitForDriveJob(*controller, messages); }

    // Hands the lookups' messages to the controller until the lookup has ended.
    void runLookup()
    {
        // Bounds the wait so a hung lookup fails the test instead of blocking it.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // Keeps dispatching while the lookup or any worker still runs, so the worker's end message
        // is handled too.
        while ((controller->lookupRunning() || controller->workersRunning())
               && std::chrono::steady_clock::now() < deadline)
            messages.dispatch([&](const base::Message& m) { controller->handle(m); }, 10ms);
        // Whatever the lookup's outcome, the dialog's commands must be enabled again afterwards.
        ASSERT_FALSE(controller->lookupRunning());
        EXPECT_TRUE(shown.commandsEnabled);
    }

    testsupport::TempDir dir;
    // A virtual reader whose disc has the three tracks above. Its image lives in the test's temp
    // directory.
    importtest::ReaderRig rig{dir.path(), kStarts, kLeadOut};
    testsupport::LoopbackHttpServer server;
    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    base::MessageQueue messages;
    // Uses the instant clock, so the spacing between server requests never sleeps.
    cdimport::RequestSpacing spacing{std::make_shared<InstantClock>()};
    std::unique_ptr<ImportController> controller;

    cdimport::ImportView shown;
    int renders = 0;
    int closes = 0;
    std::vector<cdimport::MatchChoice> choices;
    std::optional<std::size_t> nextChoice;
    std::vector<cdimport::ExtractJob> jobs;
    // Both flags start true, so the checks on them pass only when runExtraction actually ran and
    // saw false.
    bool enabledWhileExtracting = true;
    bool pollRendered = true;
};

TEST_F(ImportDialogRules, OpeningShowsTheDiscAndTheCheckedTracksLength)
{
    open(settings());
    EXPECT_EQ(shown.caption, "Import Audio CD Tracks");
    ASSERT_EQ(shown.devices.size(), 1u);
    EXPECT_EQ(shown.devices[0].find("SONATRIX"), 0u) << shown.devices[0];
    EXPECT_EQ(shown.device, 0);
    // Each row holds the number, the title, the length and the checked state. Lengths follow 1500
    // / 75 = 20 s and 1875 / 75 = 25 s.
    EXPECT_EQ(shown.rows, (std::vector<ImportRow>{{"01", "Track 01", "00:20", false},
                                                  {"02", "Track 02", "00:20", false},
                                                  {"03", "Track 03", "00:25", false}}));
    EXPECT_EQ(shown.firstSelected, 0);
    EXPECT_EQ(shown.status, "No tracks selected.");
    EXPECT_EQ(controller->cdPlayerId(), 0x4200u);

    // Checking a row redraws the view at once; no drive job is needed.
    controller->setChecked(0, true);
    controller->setChecked(2, true);
    EXPECT_TRUE(shown.rows[2].checked);
    // Only checked rows add up: 20 s + 25 s = 00:45. Unchecking track 1 leaves 25 s.
    EXPECT_EQ(shown.status, "Total 2 tracks selected, Length: 00:45");
    controller->setChecked(0, false);
    EXPECT_EQ(shown.status, "Total 1 tracks selected, Length: 00:25");
}

TEST_F(ImportDialogRules, NamesFromCdplayerIniComeFirstAndTheDiscsCdTextFillsTheRest)
{
    // The ini entry names only the artist and track index 1, leaving the album and the other
    // tracks open.
    testsupport::writeFile(dir.path() / "Cdplayer.ini", "[4200]\nArtist=Ini Artist\n1=Ini Two\n");
    // The virtual drive serves these CD-TEXT packs to every controller opened in this test.
    rig.faults().serveCdText(cdTextPacks("Text Album", "Text Performer", {"T1", "T2", "T3"}));
    struct Case {
        bool useDatabase;
        std::string caption;
        std::vector<std::string> titles;
    } cases[] = {
        {true, "Import Audio CD Tracks - (Ini Artist / Text Album)", {"T1", "Ini Two", "T3"}},
        {false, "Import Audio CD Tracks - (Text Performer / Text Album)", {"T1", "T2", "T3"}},
    };
    // With the database on, ini names win field by field: the artist and track 2 come from the
    // ini, the album and tracks 1 and 3 from CD-TEXT. With it off, only CD-TEXT is used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useDatabase);
        cdimport::ImportSettings s = settings();
        s.useCdPlayerDatabase = c.useDatabase;
        open(s);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(titles(shown), c.titles);
        // The CD-TEXT album is read in both cases, whether or not the database is used.
        EXPECT_EQ(controller->cdTextNames().album, "Text Album");
    }
}

TEST_F(ImportDialogRules, TheListFollowsTheMedium)
{
    open(settings());
    ASSERT_EQ(shown.rows.size(), 3u);
    rig.drive().removeMedium();
    // Removing the medium is noticed only on the next poll, which starts a drive job that settle
    // waits for.
    controller->pollMedium();
    settle();
    EXPECT_TRUE(shown.rows.empty());
    EXPECT_EQ(shown.status, "No Audio CD Found.");
    // A second poll with still no disc must leave the view unrendered.
    const int rendered = renders;
    controller->pollMedium(); // still no disc: nothing to do
    settle();
    EXPECT_EQ(renders, rendered);

    ASSERT_FALSE(rig.drive().insertImage(dir.path() / "disc.cue"));
    controller->pollMedium();
    settle();
    EXPECT_EQ(shown.rows.size(), 3u);

    // Eject: the tray opens and the list empties; a disc loaded again is
    // reported as a medium change.
    controller->eject();
    settle();
    EXPECT_TRUE(shown.rows.empty());
    // This command goes straight to the transport, past the controller. The controller learns of
    // the loaded disc only through the next poll.
    const std::array<std::uint8_t, 6> load{0x1B, 0, 0, 0, 0x03, 0};
    ASSERT_EQ(rig.transport().SendCommand(load, {}, {}), device::kSendGood);
    controller->pollMedium();
    settle();
    EXPECT_EQ(shown.rows.size(), 3u);
}

TEST_F(ImportDialogRules, CddbInexactMatchReadsTheChosenCandidateAndStoresTheNames)
{
    // First answer: a 211 list of three close matches. The third has no ' / ' separator.
    server.addAnswer(HttpAnswer::raw(http("211 close matches found\r\n"
                                          "rock 11111111 First Artist / First Album\r\n"
                                          "jazz 22222222 Second Artist / Second Album\r\n"
                                          "misc 33333333 Third Album Without Slash\r\n"
                                          ".\r\n")));
    // Second answer: the full entry for the candidate at index 1, with titles only for tracks 0
    // and 2.
    server.addAnswer(HttpAnswer::raw(http("210 jazz 22222222\r\n"
                                          "DTITLE=Second Artist / Second Album\r\n"
                                          "TTITLE0=Opening\r\n"
                                          "TTITLE2=Closing\r\n"
                                          ".\r\n")));
    // Picks the second candidate, jazz 22222222, which the read request must then name.
    nextChoice = 1;
    open(settings());
    controller->setChecked(1, true);
    controller->queryCddb();
    // The dialog's commands are disabled while the lookup runs.
    EXPECT_FALSE(shown.commandsEnabled);
    EXPECT_TRUE(controller->lookupRunning());
    runLookup();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Only the request body, after the header's blank line, is compared.
    EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), kQuery);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4),
              "cmd=cddb+read+jazz+22222222&hello=me+example.org+Sonatrix+0.1.0&proto=3\r\n");
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].caption, "Inexact Match");
    EXPECT_EQ(choices[0].columns, (std::vector<std::string>{"Genre", "Artist", "Album", "Disc ID"}));
    ASSERT_EQ(choices[0].rows.size(), 3u);
    // A line without ' / ' puts its whole text in both the Artist and the Album column.
    EXPECT_EQ(choices[0].rows[2], (std::vector<std::string>{"misc", "Third Album Without Slash",
                                                            "Third Album Without Slash", "33333333"}));

    EXPECT_EQ(shown.caption, "Import Audio CD Tracks - (Second Artist / Second Album)");
    // Tracks without a TTITLE keep their default names.
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Opening", "Track 02", "Closing"}));
    // The user's check on track 2 survives the renaming.
    EXPECT_TRUE(shown.rows[1].checked);
    EXPECT_EQ(shown.status, "Total 1 tracks selected, Length: 00:20");
    EXPECT_TRUE(prompter.asked().empty());
    // Only named tracks are stored. NumTracks counts the stored titles (2), not the disc's three
    // tracks.
    EXPECT_EQ(readText(dir.path() / "Cdplayer.ini"),
              "[4200]\nArtist=Second Artist\nTitle=Second Album\n0=Opening\n2=Closing\nNumTracks=2\n");
    // A fresh controller reads the stored names back from the ini.
    open(settings()); // the next load finds them
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Opening", "Track 02", "Closing"}));
}

TEST_F(ImportDialogRules, NamesThatCannotBeStoredInCdplayerIniAreShownAndTheFailureReported)
{
    server.addAnswer(HttpAnswer::raw(http("200 rock 11111111 Band / Album\r\n")));
    server.addAnswer(HttpAnswer::raw(http("210 rock 11111111\r\nDTITLE=Band / Album\r\nTTITLE0=One\r\n.\r\n")));
    cdimport::ImportSettings s = settings();
    // A directory at the database's path makes the write fail.
    fs::create_directories(dir.path() / "Cdplayer.ini"); // a folder: nothing can be written there
    open(s);
    controller->queryCddb();
    runLookup();
    // The names are still shown even though they could not be stored.
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"One", "Track 02", "Track 03"}));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "The names could not be stored in the CD-player database "
                                            + (dir.path() / "Cdplayer.ini").string() + ": Is a directory");
}

TEST_F(ImportDialogRules, MusicBrainzReleasesNameTheDiscAfterTheChoice)
{
    open(settings());
    // The disc ID computed from the TOC is put into the release JSON, so the releases match this
    // disc.
    const auto disc = cdimport::musicBrainzDiscId(*controller->toc());
    ASSERT_TRUE(disc);
    // Builds one release. The second track's title has a CRLF in it, to check how a line break is
    // stored.
    auto release = [&](const std::string& id, const std::string& album) {
        return R"({"id":")" + id + R"(","title":")" + album
            + R"(","country":"GB","date":"2001","artist-credit":[{"name":"MB Artist","joinphrase":""}],"media":[{"position":1,"track-count":3,"discs":[{"id":")"
            + disc->id + R"("}],"tracks":[{"position":1,"title":"One"},{"position":2,"title":"Two\r\nLines"},{"position":3,"title":")"
            + album + R"( Three"}]}]})";
    };
    const std::string answer = R"({"id":")" + disc->id + R"(","releases":[)" + release("r1", "Album A") + ","
        + release("r2", "Album B") + "]}";
    // Two identical answers are queued, one for each lookup below.
    server.addAnswer(HttpAnswer::ok(answer, "application/json"));
    server.addAnswer(HttpAnswer::ok(answer, "application/json"));

    // With no choice made, nothing is applied: the default titles stay and no database file is
    // created.
    nextChoice.reset(); // the first time the user cancels the choice
    controller->queryMusicBrainz();
    runLookup();
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Track 01", "Track 02", "Track 03"}));
    EXPECT_FALSE(fs::exists(dir.path() / "Cdplayer.ini"));

    nextChoice = 1;
    controller->queryMusicBrainz();
    runLookup();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1].columns, (std::vector<std::string>{"Artist", "Album", "Country / Date", "Disc ID / Release ID"}));
    // Country and date are joined by a space. The last column pairs the disc ID with the release
    // ID.
    EXPECT_EQ(choices[1].rows[1], (std::vector<std::string>{"MB Artist", "Album B", "GB 2001", disc->id + " / r2"}));
    EXPECT_EQ(shown.caption, "Import Audio CD Tracks - (MB Artist / Album B)");
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"One", "Two\r\nLines", "Album B Three"}));
    // Cdplayer.ini keeps the names without a line break inside a value.
    EXPECT_EQ(readText(dir.path() / "Cdplayer.ini"), "[4200]\nArtist=MB Artist\nTitle=Album B\n0=One\n1=Two  Lines\n"
                                                     "2=Album B Three\nNumTracks=3\n");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The toc parameter lists the first track, the last track, the lead-out plus 150 (4875 + 150 =
    // 5025), then each start plus 150.
    EXPECT_EQ(requests[0].rfind("GET /ws/2/discid/" + disc->id + "?toc=1+3+5025+150+1650+3150"
                                "&inc=artist-credits+recordings&fmt=json HTTP/1.1\r\n", 0), 0u) << requests[0];
    // The User-Agent carries the program name and the configured e-mail address.
    EXPECT_NE(requests[0].find("User-Agent: Sonatrix/0.1.0 ( me@example.org )\r\n"), std::string::npos);
}

TEST_F(ImportDialogRules, EveryLookupFailureShowsItsMessageAndLeavesTheDialogUsable)
{
    // Each case queues one server answer and expects exactly one new prompt with the given text
    // and icon.
    struct Case {
        const char* what;
        bool musicBrainz;
        HttpAnswer answer;
        std::string text;
        base::Icon icon;
    } cases[] = {
        {"unregistered address", false, HttpAnswer::raw(http("500 Unknown developer email\r\n")),
         "The CDDB server answered: 500 Unknown developer email\nIf it does not accept your address, enter a "
         "registered e-mail address as \"Email\" in the CDDB options.", base::Icon::Error},
        {"no match", false, HttpAnswer::raw(http("202 No match for disc ID 0c004103.\r\n")), "No Match Found!",
         base::Icon::Information},
        {"not a CDDB server", false, HttpAnswer::raw("HTTP/1.0 404 Not Found\r\n\r\n"),
         "The CDDB server answered: HTTP/1.0 404 Not Found", base::Icon::Error},
        {"no release", true, HttpAnswer::ok(R"({"releases":[]})", "application/json"), "No Match Found!",
         base::Icon::Information},
        {"malformed", true, HttpAnswer::ok("{\"releases\": [", "application/json"), "", base::Icon::Error},
    };
    // One controller serves every case, which shows that a failed lookup leaves the dialog ready
    // for the next one.
    open(settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.addAnswer(c.answer);
        const std::size_t asked = prompter.asked().size();
        if (c.musicBrainz)
            controller->queryMusicBrainz();
        else
            controller->queryCddb();
        runLookup();
        ASSERT_EQ(prompter.asked().size(), asked + 1);
        const auto question = prompter.asked().back();
        // An empty expected text means only the message prefix is checked for the malformed JSON.
        if (!c.text.empty())
            EXPECT_EQ(question.text, c.text);
        else
            EXPECT_EQ(question.text.rfind("The MusicBrainz answer could not be read: ", 0), 0u) << question.text;
        EXPECT_EQ(question.icon, c.icon);
        // A failed lookup changes neither the status nor the caption.
        EXPECT_EQ(shown.status, "No tracks selected.");
        EXPECT_EQ(shown.caption, "Import Audio CD Tracks");
    }
}

TEST_F(ImportDialogRules, ClosingDuringALookupClosesOnceItHasEnded)
{
    // A held answer keeps the request open, so the lookup stays running until the test releases
    // it.
    server.addAnswer(HttpAnswer().hold());
    open(settings());
    controller->queryCddb();
    // Waits until the request reaches the server, so that the close surely happens during the
    // lookup.
    ASSERT_TRUE(server.waitForRequests(1, 30s));
    // Pressing close does not close at once. The controller enters a closing state and closes the
    // view once the lookup's worker has ended.
    controller->pressClose();
    EXPECT_TRUE(controller->closing());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (closes == 0 && std::chrono::steady_clock::now() < deadline)
        messages.dispatch([&](const base::Message& m) { controller->handle(m); }, 10ms);
    // closeView must be called exactly once, and no prompt may appear for the interrupted lookup.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller->workersRunning());
    EXPECT_TRUE(prompter.asked().empty());
    // Releasing the held answer lets the server finish before teardown.
    server.release();
}

// Closing the program while a lookup waits for its server: the controller
// cancels the lookup and waits for its worker, which says so and then ends.
TEST_F(ImportDialogRules, DestroyingTheDialogDuringALookupCancelsItAndWaitsForIt)
{
    for (const bool cddb : {true, false}) {
        SCOPED_TRACE(cddb ? "CDDB" : "MusicBrainz");
        // A separate server for each pass, whose only answer is held, so the request never
        // completes by itself.
        testsupport::LoopbackHttpServer silent;
        silent.addAnswer(HttpAnswer().hold());
        cdimport::ImportSettings s = settings();
        s.cddbServer = silent.hostAndPort();
        s.musicBrainzServer = "http://" + silent.hostAndPort();
        open(s);
        cddb ? controller->queryCddb() : controller->queryMusicBrainz();
        ASSERT_TRUE(silent.waitForRequests(1, 30s));
        // Destroying the controller must cancel the lookup and wait for its worker. Its messages
        // are then drained with no controller left.
        controller.reset();

        std::vector<std::string> progress;
        bool endedAfterCancel = false;
        // A 0 ms wait takes only what is already queued. The worker has already ended, so all its
        // messages are there.
        while (std::optional<base::Message> m = messages.next(0ms)) {
            if (m->id == cdimport::kMsgLookupProgress)
                progress.push_back(m->text);
            // The worker's end counts only if it comes after the cancel notice was the latest
            // progress message.
            if (m->id == base::kMsgWorkerEnded && !progress.empty() && progress.back() == "User Canceled.")
                endedAfterCancel = true;
        }
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), "User Canceled.");
        EXPECT_TRUE(endedAfterCancel);
        silent.release();
    }
}

TEST_F(ImportDialogRules, ExtractHandsTheCheckedRowsToTheExtraction)
{
    // The ini names only the third track, plus the artist and the album.
    testsupport::writeFile(dir.path() / "Cdplayer.ini", "[4200]\nArtist=Band\nTitle=Record\n2=Last\n");
    open(settings());
    // With no row checked, extract prompts instead of starting an extraction.
    controller->extract(*this);
    settle();
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(prompter.asked().back().text, "Please select at least one track.");

    controller->setChecked(0, true);
    controller->setChecked(2, true);
    controller->setSecure(true);
    controller->extract(*this);
    settle();
    ASSERT_EQ(jobs.size(), 1u);
    const cdimport::ExtractJob& job = jobs[0];
    ASSERT_EQ(job.tracks.size(), 2u);
    // Each job track carries its row index and block range. The last track ends at the lead-out.
    EXPECT_EQ(job.tracks[0].rowIndex, 0);
    EXPECT_EQ(job.tracks[0].startBlock, 0u);
    EXPECT_EQ(job.tracks[0].endBlock, 1500u);
    EXPECT_EQ(job.tracks[0].title, "Track 01");
    EXPECT_EQ(job.tracks[1].rowIndex, 2);
    EXPECT_EQ(job.tracks[1].startBlock, 3000u);
    EXPECT_EQ(job.tracks[1].endBlock, kLeadOut);
    // The title comes from the database entry, while unnamed track 1 keeps its default.
    EXPECT_EQ(job.tracks[1].title, "Last");
    EXPECT_EQ(job.tracks[1].artist, "Band");
    EXPECT_EQ(job.tracks[1].album, "Record");
    EXPECT_EQ(job.discId, 0x4200u);
    EXPECT_TRUE(job.secure);
    EXPECT_EQ(job.transport, controller->transport());
    // The three trailing slashes from the settings are collapsed into one.
    EXPECT_EQ(job.tempDir, (dir.path() / "temp").string() + "/");
    EXPECT_EQ(controller->settings().tempDir, job.tempDir); // the setting keeps this form
    // Both values were captured inside runExtraction: commands were disabled, and the poll made
    // then drew nothing.
    EXPECT_FALSE(enabledWhileExtracting);
    EXPECT_FALSE(pollRendered); // no command reaches the reader the worker uses
    // The commands are enabled again once extract has returned.
    EXPECT_TRUE(shown.commandsEnabled);

    // With the medium gone and the disc reloaded, extract only prompts, the CDDB query sends no
    // request, and no new job appears.
    rig.drive().removeMedium();
    controller->loadDisc();
    settle();
    controller->extract(*this);
    settle();
    EXPECT_EQ(prompter.asked().back().text, "No item found, please insert an Audio CD or refresh TOC.");
    controller->queryCddb();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(jobs.size(), 1u);
}

// Titles from the disc's CD-TEXT and a replacement text of "/" (a hand-edited
// settings file): every file lands in the disc's folder, named safely.
TEST_F(ImportDialogRules, ExtractedFilesStayInTheDiscsFolderWhateverTheTitlesAndReplacement)
{
    // Titles with '?', '..' and surrounding spaces, to check the file names made from them.
    rig.faults().serveCdText(cdTextPacks("Album", "Band", {"?..?..?escaped", "..", " x?y. "}));
    cdimport::ImportSettings s = settings();
    // A '/' replacement string would form path separators if it were used as it stands.
    s.replaceString = "/";
    open(s);
    ASSERT_EQ(titles(shown), (std::vector<std::string>{"?..?..?escaped", "..", " x?y. "}));
    for (int row = 0; row < 3; ++row)
        controller->setChecked(row, true);
    controller->extract(*this);
    settle();
    ASSERT_EQ(jobs.size(), 1u);

    base::RecordingNotifier progress;
    base::RecordingNotifier mainWindow;
    base::ManualResetEvent cancel;
    // Runs the extraction directly on this thread from the captured job, with the instant clock so
    // no pause waits.
    cdimport::ExtractThread worker(jobs[0], {texts, progress, &mainWindow, nullptr, std::make_shared<InstantClock>()},
                                   cancel);
    ASSERT_EQ(worker.run(), 0);
    // The disc's folder is named after the disc ID 0x4200 shown in hex.
    const fs::path folder = dir.path() / "temp" / "DISC#4200";
    std::vector<std::string> written;
    // Paths are taken relative to the disc's folder: '.' is the folder itself, and anything
    // outside it would start with '..'.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "temp"))
        written.push_back(fs::relative(entry.path(), folder).string());
    std::sort(written.begin(), written.end());
    // As this list shows, '?' and '/' disappear, outer spaces and the trailing dot are trimmed,
    // and '..' falls back to 'Track 02'.
    EXPECT_EQ(written, (std::vector<std::string>{".", "....escaped.wav", "Album.cue", "Album.log", "Track 02.wav",
                                                 "xy.wav"}));
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.wav"));
    // The main window is sent one queue message for each extracted track.
    EXPECT_EQ(mainWindow.messagesWithId(layout::kMsgQueueExtractedFile).size(), 3u);
}

// A lookup that finds fewer titles than were stored before replaces the
// disc's whole entry: the old titles do not come back over the CD-TEXT.
TEST_F(ImportDialogRules, StoringNamesReplacesTheDiscsWholeEntry)
{
    // An entry with three titles, followed by another disc's section that must survive.
    testsupport::writeFile(dir.path() / "Cdplayer.ini",
                           "[4200]\nArtist=Old\nTitle=Old Album\n0=Old One\n1=Old Two\n2=Old Three\nNumTracks=3\n"
                           "[99]\nTitle=Other Disc\n");
    rig.faults().serveCdText(cdTextPacks("Text Album", "Text Band", {"T1", "T2", "T3"}));
    server.addAnswer(HttpAnswer::raw(http("200 rock 0c004103 New / Album\r\n")));
    server.addAnswer(HttpAnswer::raw(http("210 rock 0c004103\r\nDTITLE=New / Album\r\nTTITLE0=New One\r\n.\r\n")));
    open(settings());
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Old One", "Old Two", "Old Three"}));
    controller->queryCddb();
    runLookup();
    // The disc's section is rewritten as a whole and placed after the other disc's section. Only
    // the new title remains.
    EXPECT_EQ(readText(dir.path() / "Cdplayer.ini"),
              "[99]\nTitle=Other Disc\n[4200]\nArtist=New\nTitle=Album\n0=New One\nNumTracks=1\n");
    open(settings()); // the next load: the disc's CD-TEXT names what the lookup did not
    // Tracks 2 and 3 now fall back to CD-TEXT instead of the old ini titles.
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"New One", "T2", "T3"}));
}

// A Cdplayer.ini that cannot be written is said where the user asked for the names.
TEST_F(ImportDialogRules, ANameStoreThatFailsIsShown)
{
    server.addAnswer(HttpAnswer::raw(http("200 rock 0c004103 New / Album\r\n")));
    server.addAnswer(HttpAnswer::raw(http("210 rock 0c004103\r\nDTITLE=New / Album\r\nTTITLE0=New One\r\n.\r\n")));
    cdimport::ImportSettings s = settings();
    // A plain file used as a parent folder makes the write fail with 'Not a directory'.
    testsupport::writeFile(dir.path() / "not a folder", "");
    s.cdPlayerDatabase = dir.path() / "not a folder" / "Cdplayer.ini";
    open(s);
    controller->queryCddb();
    runLookup();
    EXPECT_EQ(titles(shown)[0], "New One");
    ASSERT_FALSE(prompter.asked().empty());
    EXPECT_EQ(prompter.asked().back().text, "The names could not be stored in the CD-player database "
                                                + s.cdPlayerDatabase.string() + ": Not a directory");
    EXPECT_EQ(prompter.asked().back().icon, base::Icon::Error);
}

// An environment variable for one test, restored when it ends.
class ScopedEnvironment {
public:
    // Saves any current value before overwriting it.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        // Restores the saved value, or removes the variable if it did not exist before.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept only as a pointer, so the name must outlive the object. The callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The first line of each request the proxy stand-in read.
std::vector<std::string> requestLines(const testsupport::LoopbackHttpServer& proxy)
{
    std::vector<std::string> lines;
    for (const std::string& request : proxy.requests())
        lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
}

// Both lookups use the proxy of the CDDB page when it is on, and the
// environment's proxy when it is off (as behind a mandatory proxy).
TEST_F(ImportDialogRules, BothLookupsGoThroughTheProxy)
{
    // The MusicBrainz lookup gets this 404 first; the test expects it to be reported with an
    // information icon, like a no-match.
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // An empty no_proxy lets no host bypass the proxy.
    const ScopedEnvironment noExceptions("no_proxy", "");
    for (const bool fromSettings : {true, false}) {
        SCOPED_TRACE(fromSettings);
        testsupport::LoopbackHttpServer proxy;
        proxy.addAnswer(HttpAnswer::raw(notFound));
        proxy.addAnswer(HttpAnswer::raw(http("202 No match for disc ID 0c004103.\r\n")));
        cdimport::ImportSettings s = settings();
        // These host names are never contacted directly; requests reach only the proxy.
        s.cddbServer = "cddb.example.org";
        s.musicBrainzServer = "http://musicbrainz.example.org";
        std::optional<ScopedEnvironment> environment;
        if (fromSettings) {
            s.useProxy = true;
            s.proxyServer = "127.0.0.1";
            s.proxyPort = proxy.port();
            // The environment names an unusable proxy here, so passing shows that the settings'
            // proxy is the one used.
            environment.emplace("http_proxy", "http://127.0.0.1:1"); // a named proxy wins over the environment
        } else {
            environment.emplace("http_proxy", "http://" + proxy.hostAndPort());
        }
        open(s);
        const auto disc = cdimport::musicBrainzDiscId(*controller->toc());
        ASSERT_TRUE(disc);
        controller->queryMusicBrainz();
        runLookup();
        controller->queryCddb();
        runLookup();
        // Through a proxy, the request line carries the absolute URL. The CDDB query is sent as a
        // POST.
        EXPECT_EQ(requestLines(proxy),
                  (std::vector<std::string>{"GET http://musicbrainz.example.org/ws/2/discid/" + disc->id
                                                + "?toc=1+3+5025+150+1650+3150&inc=artist-credits+recordings&fmt=json "
                                                  "HTTP/1.1",
                                            "POST http://cddb.example.org/~cddb/cddb.cgi HTTP/1.0"}));
        for (const auto& question : prompter.asked())
            EXPECT_EQ(question.icon, base::Icon::Information) << question.text; // no match, no failure
    }
}

TEST_F(ImportDialogRules, TheReaderChoiceLoadsTheOtherDiscAndAMissingTransportLeavesTheDialogEmpty)
{
    testsupport::TempDir otherDir;
    // A second disc with two tracks, served by the second reader.
    importtest::ReaderRig other(otherDir.path(), {0, 750}, 1500);
    open(settings(), [&](int, base::Prompter&) -> std::unique_ptr<device::ScsiTransport> {
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/sr0", rig.faults());
        port->addDrive("/dev/sr1", other.faults(), {0, 1, 0, 0});
        return std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    });
    ASSERT_EQ(shown.devices.size(), 2u);
    EXPECT_EQ(shown.rows.size(), 3u);
    // Selecting reader 1 stores the choice in the settings and loads that drive's disc.
    controller->selectReader(1);
    settle();
    EXPECT_EQ(controller->settings().reader, 1);
    EXPECT_EQ(shown.device, 1);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Track 01", "Track 02"}));

    // A maker that returns null stands for a transport that cannot be created.
    open(settings(), [](int, base::Prompter&) { return std::unique_ptr<device::ScsiTransport>(); });
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "Error while new SCSIDriver98");
    EXPECT_TRUE(shown.devices.empty());
    EXPECT_TRUE(shown.rows.empty());
    EXPECT_EQ(shown.status, "No Audio CD Found.");
    // With no reader, these calls only have to return.
    controller->pollMedium(); // no reader: nothing to ask
    settle();
    controller->play({0});
    settle();
}

} // namespace
