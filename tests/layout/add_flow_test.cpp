#include "layout/add_flow.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/manual_reset_event.h"
#include "base/message_queue.h"
#include "base/text_lookup.h"
#include "layout/layout_messages.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

using namespace std::chrono_literals;

class Window final : public AddFlowObserver {
public:
    void busyChanged(bool busy) override { busyChanges.push_back(busy); }
    void showLog() override { ++logShown; }
    std::vector<bool> busyChanges;
    int logShown = 0;
};

// A flow whose inspector makes a row from any path except those that end in
// "bad", which fail; the inspector can be held so that requests stay queued.
class AddFlowTest : public ::testing::Test {
protected:
    AddFlowTest()
    {
        release.set();
        flow.setObserver(&window);
    }

    static InspectionResult inspect(const AddRequest& request, base::ManualResetEvent& release)
    {
        release.wait(20s);
        InspectionResult r;
        if (request.path.ends_with("bad")) {
            r.outcome = InspectionResult::Outcome::Failed;
            r.error = "cannot add " + request.path;
            return r;
        }
        r.outcome = InspectionResult::Outcome::Added;
        r.item.path = request.path;
        r.item.title = request.path;
        r.item.artist = request.artist;
        r.item.album = request.album;
        r.item.byteLength = disc::kBytesPerSecond;
        r.item.lengthExact = true;
        return r;
    }

    // The window's event loop until the flow is idle with n rows.
    void runUntilRows(std::size_t n)
    {
        for (int i = 0; i < 4000 && !(tracks.rowCount() == n && !flow.busy() && flow.waiting() == 0); ++i)
            messages.dispatch([&](const base::Message& m) {
                base::Message copy = m;
                if (!flow.handle(copy) && m.id == base::kMsgLogLine)
                    logLines.push_back(m.text);
            }, 5ms);
        ASSERT_EQ(tracks.rowCount(), n);
        ASSERT_FALSE(flow.busy());
    }

    base::TextLookup texts;
    TrackListModel tracks{texts};
    base::MessageQueue messages;
    base::ManualResetEvent release;
    Window window;
    std::vector<std::string> logLines;
    AddFlow flow{tracks, messages, [this](const AddRequest& r) { return inspect(r, release); }};
};

TEST_F(AddFlowTest, RowsArriveInQueueOrderCheckedAndTheBusyStateFollowsTheThread)
{
    flow.add({"/m/one.wav", "/m/two.mp3", "/m/three.wav"}, AddOrigin::Files);
    runUntilRows(3);
    EXPECT_EQ(tracks.item(0).path, "/m/one.wav");
    EXPECT_EQ(tracks.item(2).path, "/m/three.wav");
    EXPECT_TRUE(tracks.isChecked(1));
    EXPECT_EQ(window.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.logShown, 0);
}

TEST_F(AddFlowTest, ABatchWithAFailureLogsItAndShowsTheLogOnce)
{
    flow.add({"/m/one.wav", "/m/two.bad", "/m/three.bad"}, AddOrigin::Files);
    runUntilRows(1);
    EXPECT_EQ(logLines, (std::vector<std::string>{"cannot add /m/two.bad", "cannot add /m/three.bad"}));
    EXPECT_EQ(window.logShown, 1);
}

TEST_F(AddFlowTest, AnExtractedFileIsQueuedCheckedWithItsArtistAndAlbum)
{
    AddRequest extracted;
    extracted.path = "/tmp/DISC#1/Song.wav";
    extracted.artist = "Artist";
    extracted.album = "Album";
    extracted.checked = false;
    base::Message m;
    m.id = kMsgQueueExtractedFile;
    m.payload = extracted;
    messages.post(std::move(m));
    runUntilRows(1);
    EXPECT_TRUE(tracks.isChecked(0));
    EXPECT_EQ(tracks.item(0).artist, "Artist");
    EXPECT_EQ(tracks.item(0).album, "Album");

    // The same track extracted again over its file: still one row.
    base::Message again;
    again.id = kMsgQueueExtractedFile;
    again.payload = extracted;
    messages.post(std::move(again));
    bool handled = false;
    messages.dispatch([&](const base::Message& m) {
        base::Message copy = m;
        handled = flow.handle(copy);
    }, 1s);
    EXPECT_TRUE(handled);
    EXPECT_EQ(flow.waiting(), 0u);
    EXPECT_FALSE(flow.busy());
    EXPECT_EQ(tracks.rowCount(), 1u);
}

TEST_F(AddFlowTest, DiscardingAnOriginKeepsTheOtherRequests)
{
    release.reset();
    flow.add({"/m/held.wav"}, AddOrigin::Files);  // the thread takes it and waits
    for (int i = 0; i < 2000 && flow.waiting() != 0; ++i)
        messages.dispatch([](const base::Message&) {}, 1ms);
    flow.add({"/s/a.mp3", "/s/b.mp3"}, AddOrigin::Search);
    flow.add({"/m/layout.wav"}, AddOrigin::LayoutFile);
    flow.discard(AddOrigin::Search);
    EXPECT_EQ(flow.waiting(), 1u);
    release.set();
    runUntilRows(2);
    EXPECT_EQ(tracks.item(1).path, "/m/layout.wav");
}

} // namespace
} // namespace layout
