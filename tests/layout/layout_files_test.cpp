/*
 * Tests LayoutFiles, which carries out New, Open, Save, Save As and dropped playlists for the
 * track list, against scripted dialogs and a scripted question prompter. Opening a playlist hands
 * its entries to AddFlow, whose inspections report back through the MessageQueue, so tests pump
 * that queue until the rows arrive. The fixture's inspect builds a 10-second row from the path
 * alone after waiting on the release event, which lets a test hold entries in the queue. A command
 * that would discard a modified layout first asks whether to save it, and goes on only after No or
 * after a Yes whose save succeeds.
 */
#include "layout/layout_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "base/manual_reset_event.h"
#include "base/message_queue.h"
#include "layout/layout_messages.h"
#include "layout/playlist_reader.h"
#include "support/question_script.h"
#include "support/temp_dir.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

// File dialogs that answer from a script and count how often they were shown.
class ScriptedDialogs final : public LayoutFileDialogs {
public:
    std::optional<std::string> chooseFileToOpen() override { return next(); }
    std::optional<std::string> chooseFileToSave() override { return next(); }
    std::deque<std::optional<std::string>> answers;
    int shown = 0;

private:
    // Counts every showing, also after the script has run out, when it answers nullopt, which
    // LayoutFiles treats as a cancelled dialog.
    std::optional<std::string> next()
    {
        ++shown;
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> a = answers.front();
        answers.pop_front();
        return a;
    }
};

class LayoutFilesTest : public ::testing::Test {
protected:
    // The release event starts set, so inspections return at once unless a test resets it.
    LayoutFilesTest() { release.set(); }

    static InspectionResult inspect(const AddRequest& request, base::ManualResetEvent& release)
    {
        // Waits at most 20 s, so a test that never sets the event still ends.
        release.wait(20s);
        TrackItem item;
        item.path = request.path;
        item.title = fileTitleFromPath(request.path);
        item.byteLength = 10 * disc::kBytesPerSecond;
        item.lengthExact = true;
        item.initiallyChecked = request.checked;
        return InspectionResult::added(std::move(item));
    }

    void runUntilRows(std::size_t n)
    {
        // Pumps at most 4,000 rounds of up to 5 ms each, until the row count is reached and
        // AddFlow is idle with nothing waiting.
        for (int i = 0; i < 4000 && !(tracks.rowCount() == n && !flow.busy() && flow.waiting() == 0); ++i)
            messages.dispatch([&](const base::Message& m) {
                base::Message copy = m;
                flow.handle(copy);
            }, 5ms);
        ASSERT_EQ(tracks.rowCount(), n);
    }

    // A layout of three checked rows and one unchecked row, modified.
    void makeModifiedLayout()
    {
        for (const char* name : {"a.mp3", "b.wav", "c.mp3", "d.mp3"}) {
            TrackItem item;
            item.path = (dir / name).string();
            item.title = fileTitleFromPath(name);
            item.byteLength = 5 * disc::kBytesPerSecond;
            item.lengthExact = true;
            item.initiallyChecked = true;
            tracks.insertRow(std::move(item));
        }
        // Row 1, b.wav, is unchecked, so saves that write only checked rows leave it out.
        tracks.setChecked(1, false);
        ASSERT_TRUE(tracks.isModified());
    }

    std::string path(const char* name) const { return (dir / name).string(); }

    testsupport::TempDir dir;
    base::TextLookup texts;
    TrackListModel tracks{texts};
    base::MessageQueue messages;
    base::ManualResetEvent release;
    // Members are built in order: tracks before flow and flow before files, since each takes
    // references to the earlier ones, and release before flow, whose inspector uses it.
    AddFlow flow{tracks, messages, [this](const AddRequest& r) { return inspect(r, release); }};
    testsupport::QuestionScript prompter;
    ScriptedDialogs dialogs;
    LayoutFiles files{tracks, flow, texts, prompter, dialogs};
};

TEST_F(LayoutFilesTest, SavingWritesTheCheckedRowsAndTheLayoutTakesTheFilesName)
{
    makeModifiedLayout();
    dialogs.answers = {path("mix.pls")};
    ASSERT_TRUE(files.saveAs());
    // Only the three checked rows are written, numbered from 1; with no artist the title reads
    // "Unknown Artist - " and the name, and the length is the 5 s of byteLength.
    EXPECT_EQ(testsupport::readFile(dir / "mix.pls"),
              "[playlist]\nFile1=" + path("a.mp3") + "\nTitle1=Unknown Artist - a\nLength1=5\nFile2=" + path("c.mp3")
                  + "\nTitle2=Unknown Artist - c\nLength2=5\nFile3=" + path("d.mp3")
                  + "\nTitle3=Unknown Artist - d\nLength3=5\n"
                  + "NumberOfEntries=3\nVersion=2\n");
    EXPECT_FALSE(tracks.isModified());
    EXPECT_EQ(tracks.layoutPath(), path("mix.pls"));
    EXPECT_EQ(tracks.windowTitle(), "Sonatrix - [mix]");

    // Save writes PLS again to the same file, without a dialog.
    tracks.setChecked(1, true);
    // Save reuses the layout's path, so the dialog count stays at one, and all four rows, now
    // checked, are written.
    ASSERT_TRUE(files.save());
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(readPlaylist(path("mix.pls"))->size(), 4u);

    // A name without a playlist extension gets ".m3u".
    dialogs.answers = {path("other")};
    ASSERT_TRUE(files.saveAs());
    EXPECT_EQ(tracks.layoutPath(), path("other.m3u"));
    EXPECT_TRUE(testsupport::readFile(dir / "other.m3u").starts_with("#EXTM3U\n#EXTINF:5, Unknown Artist - a\n"));
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(LayoutFilesTest, AFailedSaveShowsMessage132AndChangesNothing)
{
    makeModifiedLayout();
    // The folder does not exist, so creating the file fails.
    dialogs.answers = {path("missing/mix.m3u")};
    EXPECT_FALSE(files.saveAs());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Error while create file " + path("missing/mix.m3u") + ".\n");
    EXPECT_EQ(prompter.asked[0].icon, base::Icon::Error);
    EXPECT_TRUE(tracks.isModified());
    EXPECT_EQ(tracks.layoutPath(), "");
    // A cancelled dialog does nothing at all.
    EXPECT_FALSE(files.saveAs());
    EXPECT_EQ(prompter.asked.size(), 1u);
}

TEST_F(LayoutFilesTest, OpeningQueuesTheEntriesAndLeavesTheLayoutUnmodified)
{
    makeModifiedLayout();
    testsupport::writeFile(dir / "mix.m3u", "#EXTM3U\nx.mp3\nhttp://radio/live\ny.wav\n");
    // The layout is modified, so Open first asks to save, and No discards it.
    prompter.script({base::Answer::No});
    dialogs.answers = {path("mix.m3u")};
    ASSERT_TRUE(files.open());
    // Relative entries are resolved against the playlist's folder and the http entry is not added,
    // which leaves two rows.
    runUntilRows(2);
    EXPECT_EQ(tracks.item(0).path, path("x.mp3"));
    EXPECT_EQ(tracks.item(1).path, path("y.wav"));
    // Rows from a playlist come in checked.
    EXPECT_TRUE(tracks.isChecked(1));
    EXPECT_FALSE(tracks.isModified());
    EXPECT_EQ(tracks.layoutPath(), path("mix.m3u"));
    EXPECT_EQ(tracks.windowTitle(), "Sonatrix - [mix]");
}

TEST_F(LayoutFilesTest, AnUnreadablePlaylistShowsMessage119AndLeavesTheLayoutAsItWas)
{
    makeModifiedLayout();
    tracks.markSaved(path("mine.m3u"));
    tracks.setChecked(1, true);
    // No answers the save prompt and Ok dismisses the warning.
    prompter.script({base::Answer::No, base::Answer::Ok});
    EXPECT_FALSE(files.openDropped(path("gone.pls")));
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, "Can't open file " + path("gone.pls") + ".\n");
    EXPECT_EQ(prompter.asked[1].icon, base::Icon::Warning);
    EXPECT_EQ(tracks.rowCount(), 4u);
    EXPECT_EQ(tracks.layoutPath(), path("mine.m3u"));
    EXPECT_TRUE(tracks.isModified());
    // A Save now writes the rows to the layout's own file, not over the unreadable one.
    ASSERT_TRUE(files.save());
    EXPECT_EQ(readPlaylist(path("mine.m3u"))->size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(path("gone.pls")));
}

TEST_F(LayoutFilesTest, TheSavePromptDecidesWhetherNewOpenAndADropGoOn)
{
    enum class Command { New, Open, Drop };
    struct Case {
        Command command;
        base::Answer answer;
        bool goesOn;
        bool saved;
    };
    const Case cases[] = {
        {Command::New, base::Answer::Yes, true, true},     {Command::New, base::Answer::No, true, false},
        {Command::New, base::Answer::Cancel, false, false}, {Command::Open, base::Answer::Yes, true, true},
        {Command::Open, base::Answer::No, true, false},    {Command::Open, base::Answer::Cancel, false, false},
        {Command::Drop, base::Answer::Yes, true, true},    {Command::Drop, base::Answer::No, true, false},
        {Command::Drop, base::Answer::Cancel, false, false},
    };
    // The playlist is empty, so a command that goes on leaves zero rows.
    testsupport::writeFile(dir / "next.m3u", "");
    for (const Case& c : cases) {
        // The trace value names the case: command times ten plus answer.
        SCOPED_TRACE(static_cast<int>(c.command) * 10 + static_cast<int>(c.answer));
        tracks.newLayout();
        makeModifiedLayout();
        tracks.setLayoutPath(path("old.m3u"));
        // The old file is removed each round, so its existence afterwards shows whether Yes saved
        // to the layout's path.
        std::filesystem::remove(dir / "old.m3u");
        prompter.script({c.answer});
        dialogs.answers = {path("next.m3u")};
        bool result = false;
        switch (c.command) {
        case Command::New: result = files.newLayout(); break;
        case Command::Open: result = files.open(); break;
        case Command::Drop: result = files.openDropped(path("next.m3u")); break;
        }
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "The CD layout is modified. Do you want to save it?");
        EXPECT_EQ(prompter.asked[0].buttons, base::Buttons::YesNoCancel);
        EXPECT_EQ(prompter.asked[0].icon, base::Icon::Question);
        EXPECT_EQ(result, c.goesOn);
        EXPECT_EQ(std::filesystem::exists(dir / "old.m3u"), c.saved);
        EXPECT_EQ(tracks.rowCount(), c.goesOn ? 0u : 4u);
        EXPECT_EQ(tracks.isModified(), !c.goesOn);
    }
}

TEST_F(LayoutFilesTest, AYesWhoseSaveDoesNotHappenKeepsTheLayout)
{
    makeModifiedLayout();
    // With no layout path, a Yes needs the save dialog, whose script is empty, so the save is
    // cancelled.
    prompter.script({base::Answer::Yes});
    EXPECT_FALSE(files.newLayout()) << "the save dialog was cancelled";
    EXPECT_EQ(tracks.rowCount(), 4u);

    prompter.script({base::Answer::Yes, base::Answer::Ok});
    dialogs.answers = {path("missing/x.m3u")};
    EXPECT_FALSE(files.newLayout()) << "the save failed";
    EXPECT_EQ(tracks.rowCount(), 4u);

    // An unmodified layout is not asked about.
    tracks.markSaved(path("saved.m3u"));
    prompter.script({});
    EXPECT_TRUE(files.newLayout());
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(tracks.windowTitle(), "Sonatrix - [New CD Layout]");
}

TEST_F(LayoutFilesTest, EntriesOfTheLastLayoutStillWaitingAreDroppedByNewButOtherAddsStay)
{
    // Resetting the event holds the inspector, so the playlist's entries stay queued.
    release.reset();
    testsupport::writeFile(dir / "mix.m3u", "a.mp3\nb.mp3\nc.mp3\n");
    ASSERT_TRUE(files.openDropped(path("mix.m3u")));
    // The add thread takes the first entry and is held inspecting it.
    for (int i = 0; i < 4000 && flow.waiting() != 2; ++i)
        messages.dispatch([&](const base::Message& m) {
            base::Message copy = m;
            flow.handle(copy);
        }, 1ms);
    // An add from Files, not from the playlist, joins the queue while the playlist's entries wait.
    flow.add({path("mine.wav")}, AddOrigin::Files);
    ASSERT_TRUE(files.newLayout());
    // New drops the two waiting playlist entries but keeps mine.wav; no save prompt comes, because
    // an opened layout is unmodified.
    EXPECT_EQ(flow.waiting(), 1u);
    release.set();
    // The entry already being inspected still arrives after release, so together with mine.wav
    // there are two rows.
    runUntilRows(2);
    EXPECT_EQ(tracks.item(1).path, path("mine.wav"));
}

// A cue sheet opens as its album's rows at once; such a layout saves as a
// cue sheet again and refuses to become a playlist.
TEST_F(LayoutFilesTest, ACueAlbumOpensSavesAsCueAndIsNoPlaylist)
{
    // 300 CD frames of silence form the album's data file.
    testsupport::writeFile(dir / "album.bin", std::string(300 * disc::kFrameBytes, '\0'));
    testsupport::writeFile(dir / "album.cue", "TITLE \"Album\"\nFILE \"album.bin\" BINARY\n"
                                              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n");
    dialogs.answers = {path("album.cue")};
    ASSERT_TRUE(files.open());
    ASSERT_EQ(tracks.rowCount(), 2u);
    EXPECT_FALSE(tracks.isModified());
    // MSF times count 75 frames per second: track 2's INDEX 00 at 00:01:00 is frame 75, where its
    // segment starts, and INDEX 01 at 00:02:00 is frame 150, so the pregap is 150 − 75 = 75.
    EXPECT_EQ(tracks.item(1).cue->segment.start, 75u);
    EXPECT_EQ(tracks.item(1).cue->pregap, 75);

    prompter.answers = {base::Answer::Ok};
    dialogs.answers = {path("album.m3u")};
    EXPECT_FALSE(files.saveAs());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, texts.text(kTextCueLayoutAsPlaylist));
    EXPECT_FALSE(std::filesystem::exists(dir / "album.m3u"));

    dialogs.answers = {path("copy.cue")};
    ASSERT_TRUE(files.saveAs());
    // The written sheet uses CRLF line endings.
    EXPECT_EQ(testsupport::readFile(dir / "copy.cue"),
              "TITLE \"Album\"\r\nFILE \"album.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n    INDEX 00 00:01:00\r\n    INDEX 01 00:02:00\r\n");

    // A sheet that cannot be burned leaves the layout as it was.
    testsupport::writeFile(dir / "data.cue", "FILE \"album.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    prompter.answers = {base::Answer::Ok};
    // The MODE1 data track makes the sheet unfit to burn; the rows and the layout path, copy.cue
    // since the Save As, stay as they were.
    EXPECT_FALSE(files.openDropped(path("data.cue")));
    EXPECT_EQ(tracks.rowCount(), 2u);
    EXPECT_EQ(tracks.layoutPath(), path("copy.cue"));
}

} // namespace
} // namespace layout
