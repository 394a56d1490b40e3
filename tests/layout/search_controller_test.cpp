/*
 * Drives SearchController through a queue it shares with an AddFlow, in the same way the pane's
 * window does. The fixture creates one/a.mp3, b.mp3 and c.mp3 and two/d.mp3. Its length measurer
 * reports 7 s for every file except c.mp3, which fails. Its inspector waits on the release event,
 * so a test can hold adds back by resetting that event. Each queued message goes first to the flow
 * and, only if the flow declines it, to the controller. pumpUntil is the only place where that
 * happens, so each step that is expected to arrive asynchronously is waited for there.
 */
#include "layout/search_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "base/manual_reset_event.h"
#include "base/message_queue.h"
#include "layout/add_flow.h"
#include "layout/layout_messages.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

// The window of the search pane: one message queue for the add flow and the
// search, drained into both on the test's thread.
class SearchControllerTest : public ::testing::Test {
protected:
    // release starts set, so inspect returns at once unless a test resets the event.
    SearchControllerTest()
    {
        release.set();
        std::filesystem::create_directories(dir / "one");
        std::filesystem::create_directories(dir / "two");
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            testsupport::writeMp3File(dir / "one" / name, {});
        testsupport::writeMp3File(dir / "two" / "d.mp3", {.title = "Love Song"});
        // c.mp3 cannot be measured; the others last 7 s.
        controller.setLengthMeasurer([](const std::string& path) -> std::optional<std::uint32_t> {
            if (path.ends_with("c.mp3"))
                return std::nullopt;
            return 7 * disc::kBytesPerSecond;
        });
    }
    // The queue is closed in the destructor body, which runs before any member is destroyed.
    ~SearchControllerTest() override { messages.close(); }

    static InspectionResult inspect(const AddRequest& request, base::ManualResetEvent& release)
    {
        // The wait gives up after 20 s, so a test that never sets the event still ends. Every
        // added row is 1 s long and exact.
        release.wait(20s);
        TrackItem item;
        item.path = request.path;
        item.byteLength = disc::kBytesPerSecond;
        item.lengthExact = true;
        // initiallyChecked copies the request's flag, which is why rows added from checked results
        // stay checked in tracks.
        item.initiallyChecked = request.checked;
        return InspectionResult::added(std::move(item));
    }

    void handle(const base::Message& m)
    {
        // The flow is handed its own copy, so nothing it does to its argument reaches the message
        // the controller sees.
        base::Message copy = m;
        if (!flow.handle(copy))
            controller.handle(m);
    }
    // The window's loop until done() holds.
    void pumpUntil(const std::function<bool()>& done, const std::function<void(const base::Message&)>& handler = {})
    {
        // The loop runs at most 4000 dispatch rounds, each passed 5 ms. A custom handler replaces
        // handle(), so it must route the messages itself.
        for (int i = 0; i < 4000 && !done(); ++i)
            messages.dispatch(handler ? handler : [this](const base::Message& m) { handle(m); }, 5ms);
        // ASSERT in a helper only returns from the helper. The calling test still runs on after a
        // failure.
        ASSERT_TRUE(done());
    }
    void searchToEnd(const std::string& text = {}, SearchScope scope = SearchScope::All)
    {
        ASSERT_TRUE(controller.searchNow(text, scope));
        // Waiting on workersRunning as well lets the worker finish after searching turns false.
        pumpUntil([&] { return !controller.view().searching && !controller.workersRunning(); });
    }
    Paths resultPaths() const
    {
        Paths paths;
        for (std::size_t i = 0; i < controller.results().rowCount(); ++i)
            paths.push_back(controller.results().item(i).path);
        return paths;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    testsupport::TempDir dir;
    base::TextLookup texts;
    base::MessageQueue messages;
    base::ManualResetEvent release;
    TrackListModel tracks{texts};
    AddFlow flow{tracks, messages, [this](const AddRequest& r) { return inspect(r, release); }};
    base::ScriptedPrompter prompter{{}, base::Answer::Ok};
    // Passing &flow means the controller's adds go through the same flow and queue as the tracks
    // list.
    SearchController controller{texts, messages, prompter, &flow};
};

TEST_F(SearchControllerTest, ASearchFillsTheSearchListAndShowsStopSearchWhileItRuns)
{
    // With ListFile off, choosing a folder only sets where the search starts and lists nothing.
    controller.setListFiles(false);
    controller.folderSelected(dir.path().string());
    EXPECT_EQ(controller.view().searchButtonText, "Search Now!");
    EXPECT_EQ(controller.results().rowCount(), 0u) << "no listing while ListFile is off";

    ASSERT_TRUE(controller.searchNow("", SearchScope::All));
    EXPECT_TRUE(controller.view().searching);
    EXPECT_EQ(controller.view().searchButtonText, "Stop Search");
    pumpUntil([&] { return !controller.view().searching; });
    EXPECT_EQ(resultPaths(), (Paths{path("one/a.mp3"), path("one/b.mp3"), path("one/c.mp3"), path("two/d.mp3")}));
    EXPECT_EQ(controller.found(), 4u);
    EXPECT_EQ(controller.view().searchButtonText, "Search Now!");
    EXPECT_EQ(controller.results().columnText(3, Column::Title), "Love Song");
    // Search rows show an estimate ("~00:05") even though the measurer would report 7 s. A result
    // that is not checked has a blank number.
    EXPECT_EQ(controller.results().columnText(0, Column::Length), "~00:05");
    EXPECT_EQ(controller.results().columnText(0, Column::Number), " ");
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(SearchControllerTest, NoFolderAndNothingFoundAreToldWithTheirMessages)
{
    // searchNow refuses to start without a folder and tells the user through an Information
    // prompt.
    EXPECT_FALSE(controller.searchNow("x", SearchScope::All));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "Please specify a directory to search.");
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Information);

    controller.setListFiles(false);
    controller.folderSelected(dir.path().string());
    searchToEnd("nowhere to be found");
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[1].text, "No mp3 file has been found.");
}

TEST_F(SearchControllerTest, StopSearchEndsTheSearchAfterTheRowInHand)
{
    controller.setListFiles(false);
    controller.folderSelected(dir.path().string());
    ASSERT_TRUE(controller.searchNow("", SearchScope::All));
    // The search waits for its first row; the user stops it meanwhile.
    bool stopped = false;
    pumpUntil([&] { return stopped && !controller.workersRunning(); }, [&](const base::Message& m) {
        handle(m);
        // The stop happens on the first candidate, so only a.mp3 is kept. Stopping also brings no
        // "nothing found" prompt.
        if (m.id == kMsgSearchCandidate && !stopped) {
            controller.stopSearch();
            stopped = true;
            EXPECT_FALSE(controller.view().searching);
            EXPECT_EQ(controller.view().searchButtonText, "Search Now!");
        }
    });
    EXPECT_EQ(resultPaths(), Paths{path("one/a.mp3")});
    EXPECT_EQ(controller.found(), 1u);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(SearchControllerTest, ChoosingAFolderListsItsFilesInPlaceOfTheUncheckedResults)
{
    controller.folderSelected(path("one"));
    pumpUntil([&] { return !controller.view().listing; });
    EXPECT_EQ(resultPaths(), (Paths{path("one/a.mp3"), path("one/b.mp3"), path("one/c.mp3")}));

    // A checked candidate is measured on a worker (the row shows its estimate
    // meanwhile) and stays; the others give way.
    ASSERT_EQ(controller.results().setChecked(1, true), CheckOutcome::Done);
    EXPECT_TRUE(controller.results().isChecked(1));
    EXPECT_EQ(controller.results().columnText(1, Column::Length).front(), '~');
    pumpUntil([&] { return controller.results().columnText(1, Column::Length) == "  00:07"; });
    // One that cannot be measured says "File Error!" and stays checked.
    ASSERT_EQ(controller.results().setChecked(2, true), CheckOutcome::Done);
    pumpUntil([&] { return !prompter.asked().empty(); });
    EXPECT_EQ(prompter.asked().back().text, "File Error!");
    EXPECT_TRUE(controller.results().isChecked(2));
    EXPECT_EQ(controller.results().columnText(2, Column::Length).front(), '~');
    controller.results().setChecked(2, false);
    // A new listing replaces only the rows that are not checked: b.mp3, still checked, stays ahead
    // of d.mp3.
    controller.folderSelected(path("two"));
    pumpUntil([&] { return !controller.view().listing; });
    EXPECT_EQ(resultPaths(), (Paths{path("one/b.mp3"), path("two/d.mp3")}));

    // Clearing also keeps the checked row.
    controller.clearResults();
    EXPECT_EQ(resultPaths(), Paths{path("one/b.mp3")});
}

TEST_F(SearchControllerTest, AListingThatIsReplacedDeliversNothingMore)
{
    controller.folderSelected(path("one"));
    controller.folderSelected(path("two"));
    // Both listings run, but rows from the first one, which was replaced, must never appear.
    pumpUntil([&] { return !controller.workersRunning(); });
    EXPECT_EQ(resultPaths(), Paths{path("two/d.mp3")});
}

TEST_F(SearchControllerTest, AddingQueuesCandidatesForTheLayoutAndANewListingDropsThoseStillWaiting)
{
    controller.folderSelected(path("one"));
    pumpUntil([&] { return !controller.view().listing; });
    controller.results().setChecked(0, true);
    controller.results().setChecked(2, true);
    // Adding clears the checks. The rows reach the layout in row order, so c.mp3 ends up after
    // a.mp3.
    controller.addChecked();
    EXPECT_EQ(controller.results().checkedRows(), std::vector<std::size_t>{});
    pumpUntil([&] { return tracks.rowCount() == 2 && !flow.busy(); });
    EXPECT_EQ(tracks.item(0).path, path("one/a.mp3"));
    EXPECT_EQ(tracks.item(1).path, path("one/c.mp3"));
    EXPECT_TRUE(tracks.isChecked(1));

    // Held adds: the add thread takes the first; the rest wait.
    release.reset();
    // With release reset, the flow's thread blocks on a.mp3 while b.mp3 and c.mp3 wait, making 2
    // waiting. mine.wav raises that to 3.
    controller.addAll();
    pumpUntil([&] { return flow.waiting() == 2; });
    flow.add({path("mine.wav")}, AddOrigin::Files);
    // The new listing drops b.mp3 and c.mp3 and leaves mine.wav waiting. a.mp3 was already in hand
    // and is still added.
    controller.folderSelected(path("two"));
    EXPECT_EQ(flow.waiting(), 1u) << "only the search list's adds are dropped";
    release.set();
    pumpUntil([&] { return tracks.rowCount() == 4 && !flow.busy() && !controller.view().listing; });
    EXPECT_EQ(tracks.item(2).path, path("one/a.mp3"));
    EXPECT_EQ(tracks.item(3).path, path("mine.wav"));
    EXPECT_EQ(resultPaths(), Paths{path("two/d.mp3")});
}

} // namespace
} // namespace layout
