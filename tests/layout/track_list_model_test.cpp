/*
 * Checks the track list model behind the CD layout. It covers how checked rows are numbered, how
 * deletes, moves and drags change order and selection, when the layout counts as modified, and
 * what the status, checked and table-of-contents texts show. makeItem builds an exact stereo 44100
 * Hz WAV row whose path is made from its title, so every row has a known path and length. Numbers
 * are only given to checked rows, and they are recounted after every change except during a drag,
 * where they travel with the rows until endDrag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "layout/track_list_model.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

TrackItem makeItem(std::string title, std::uint32_t seconds, bool checked = true, std::string artist = {})
{
    TrackItem item;
    item.title = std::move(title);
    item.artist = std::move(artist);
    // The path is made from the title, so two rows with the same title also share a path.
    item.path = "/music/" + item.title + ".wav";
    // A length in seconds becomes bytes at kBytesPerSecond, and the length column turns it back
    // into mm:ss.
    item.byteLength = seconds * disc::kBytesPerSecond;
    item.fileType = FileType::Wave;
    item.lengthExact = true;
    item.stereo = true;
    item.sampleRate = 44100;
    item.initiallyChecked = checked;
    return item;
}

class TrackListModelTest : public ::testing::Test {
protected:
    std::vector<std::string> numbers() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < model.rowCount(); ++i)
            out.push_back(model.columnText(i, Column::Number));
        return out;
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < model.rowCount(); ++i)
            out.push_back(model.columnText(i, Column::Title));
        return out;
    }
    void addRows(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            model.insertRow(makeItem(n, 60));
    }

    base::TextLookup texts;
    TrackListModel model{texts};
};

TEST_F(TrackListModelTest, InsertNumbersCheckedRowsAndLeavesUncheckedBlank)
{
    model.insertRow(makeItem("a", 10));
    model.insertRow(makeItem("b", 10, false));
    model.insertRow(makeItem("c", 10));
    // A number is padded to two characters. An unchecked row shows a single space and does not use
    // up a number.
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 1", " ", " 2"}));
    EXPECT_FALSE(model.isModified()) << "adding rows does not modify the layout";
}

TEST_F(TrackListModelTest, UncheckingRenumbersTheRestAndRecheckingRestoresNumbers)
{
    addRows({"a", "b", "c"});
    // Unchecking selects the row and marks the layout modified.
    EXPECT_EQ(model.setChecked(1, false), CheckOutcome::Done);
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 1", " ", " 2"}));
    EXPECT_EQ(model.selectedRow(), 1u);
    EXPECT_TRUE(model.isModified());

    model.setChecked(1, true);
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 1", " 2", " 3"}));
}

TEST_F(TrackListModelTest, DeleteSelectsTheRowTakingItsPlaceOrTheNewLastRow)
{
    addRows({"a", "b", "c"});
    model.deleteSelected(); // nothing selected: nothing happens
    EXPECT_EQ(model.rowCount(), 3u);
    EXPECT_FALSE(model.isModified());

    model.select(1);
    // After a delete, the row that took the deleted one's place is selected. Deleting the last row
    // selects the new last row instead, and deleting the only row leaves nothing selected.
    model.deleteSelected();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(model.selectedRow(), 1u);
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 1", " 2"}));

    model.deleteSelected(); // the last row
    EXPECT_EQ(titles(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(model.selectedRow(), 0u);

    model.deleteSelected(); // the only row
    EXPECT_EQ(model.rowCount(), 0u);
    EXPECT_FALSE(model.selectedRow().has_value());
    EXPECT_TRUE(model.isModified());
}

TEST_F(TrackListModelTest, MovesAtTheEndsDoNothing)
{
    addRows({"a", "b", "c"});
    model.select(0);
    // Moving up from the first row, or down from the last, changes nothing and does not mark the
    // layout modified.
    model.moveUp();
    model.select(2);
    model.moveDown();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(model.isModified());
}

TEST_F(TrackListModelTest, MovesCarryCheckStateAndSelectionAndRenumber)
{
    model.insertRow(makeItem("a", 60));
    model.insertRow(makeItem("b", 60, false));
    model.insertRow(makeItem("c", 60));
    model.select(2);
    // The unchecked b moves down with its unchecked state, the selection follows c to row 1, and
    // the numbers are recounted.
    model.moveUp();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 1", " 2", " "}));
    EXPECT_FALSE(model.isChecked(2));
    EXPECT_EQ(model.selectedRow(), 1u);
    EXPECT_TRUE(model.isModified());

    model.select(0);
    model.moveDown();
    EXPECT_EQ(titles(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(model.selectedRow(), 1u);
}

TEST_F(TrackListModelTest, DragTradesPlacesWithEachRowEnteredAndRenumbersOnRelease)
{
    addRows({"a", "b", "c", "d"});
    model.beginDrag(0);
    // Dragging a over c swaps only those two rows. The numbers stay as they were, so a still shows
    // " 1" at row 2.
    model.dragOver(2);
    EXPECT_EQ(titles(), (std::vector<std::string>{"c", "b", "a", "d"})) << "rows in between stay put";
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 3", " 2", " 1", " 4"})) << "numbers travel until release";
    // The dragged row a now swaps with d, and the selection follows it to row 3.
    model.dragOver(3);
    EXPECT_EQ(titles(), (std::vector<std::string>{"c", "b", "d", "a"}));
    EXPECT_EQ(model.selectedRow(), 3u);
    model.endDrag();
    EXPECT_FALSE(model.isDragging());
    // Release recounts the numbers in the new order and marks the layout modified.
    EXPECT_EQ(numbers(), (std::vector<std::string>{" 1", " 2", " 3", " 4"}));
    EXPECT_TRUE(model.isModified());

    // dragOver with no drag begun is ignored.
    model.dragOver(0); // no drag in progress
    EXPECT_EQ(titles(), (std::vector<std::string>{"c", "b", "d", "a"}));
}

TEST_F(TrackListModelTest, TotalsCountUncheckedRowsAndFormatTheStatusText)
{
    // 61*60+5 = 3665 s, plus 125 s, gives 3790 s = 63:10. Minutes go past 60 with no hours field.
    model.insertRow(makeItem("a", 61 * 60 + 5));
    model.insertRow(makeItem("b", 125, false));
    const Totals& t = model.totals();
    EXPECT_EQ(t.count, 2u);
    EXPECT_EQ(t.seconds, 61u * 60 + 5 + 125);
    // The totals count unchecked rows too: both rows, and all 3790 s.
    EXPECT_EQ(model.statusText(), "Total Tracks:2  Total Length: 63:10");
    // Beside them, what the next burn writes: the checked rows alone.
    EXPECT_EQ(model.checkedText(), "Checked: 1 track, 61:05");

    model.setChecked(1, true);
    EXPECT_EQ(model.checkedText(), "Checked: 2 tracks, 63:10");
    model.setChecked(0, false);
    EXPECT_EQ(model.totals().count, 2u);
    EXPECT_EQ(model.totals().checkedSeconds, 125u);
    EXPECT_EQ(model.checkedText(), "Checked: 1 track, 02:05");
    // selectNone unchecks every row. This changes the checked text and leaves the status text
    // alone.
    model.selectNone();
    EXPECT_EQ(model.checkedText(), "Checked: 0 tracks, 00:00");
    EXPECT_EQ(model.statusText(), "Total Tracks:2  Total Length: 63:10");
    model.deleteAll();
    EXPECT_EQ(model.statusText(), "Total Tracks:0  Total Length: 00:00");
    EXPECT_TRUE(model.isModified());
}

TEST_F(TrackListModelTest, LengthAndTitleColumns)
{
    TrackItem longTrack = makeItem("long", 100 * 60);
    TrackItem estimated = makeItem("est", 61 * 60);
    estimated.lengthExact = false;
    TrackItem untitled = makeItem("", 3);
    untitled.path = "/music/My Song.final.wav";
    model.insertRow(longTrack);
    model.insertRow(estimated);
    model.insertRow(untitled);
    // An exact length has two leading spaces and an estimate has "~". The minutes field widens to
    // three digits.
    EXPECT_EQ(model.columnText(0, Column::Length), "  100:00");
    EXPECT_EQ(model.columnText(1, Column::Length), "~61:00");
    // Only the last extension is removed for the title.
    EXPECT_EQ(model.columnText(2, Column::Title), "My Song.final");
    EXPECT_EQ(model.columnText(2, Column::Location), "/music/My Song.final.wav");
}

TEST_F(TrackListModelTest, CopyTocListsCheckedRowsWithAndWithoutArtist)
{
    model.insertRow(makeItem("First", 3 * 60 + 7, true, "Band"));
    model.insertRow(makeItem("Skipped", 10, false, "Band"));
    model.insertRow(makeItem("Second", 65, true));
    // The unchecked row is left out. The two checked rows give the two exact line shapes expected
    // here, and the text ends with an extra newline.
    EXPECT_EQ(model.copyTocText(), "1\tBand - First\t03:07\n"
                                   "02  Unknown Artist - Second  [01:05]\n"
                                   "\n");

    model.selectNone();
    // With nothing checked, only that closing newline is left.
    EXPECT_EQ(model.copyTocText(), "\n");
}

TEST_F(TrackListModelTest, CommandStatesFollowSelectionPositionAndModifiedFlag)
{
    CommandStates empty = model.commandStates();
    EXPECT_FALSE(empty.burn);
    EXPECT_FALSE(empty.remove);
    EXPECT_FALSE(empty.save);

    addRows({"a", "b", "c"});
    struct Case {
        std::optional<std::size_t> selected;
        bool remove, up, down;
    };
    // Property and play are enabled exactly when remove is. Burn needs rows, not a selection. Save
    // stays off because selecting does not modify the layout.
    for (const Case& c : {Case{std::nullopt, false, false, false}, Case{0, true, false, true},
                          Case{1, true, true, true}, Case{2, true, true, false}}) {
        model.select(c.selected);
        CommandStates s = model.commandStates();
        EXPECT_EQ(s.remove, c.remove);
        EXPECT_EQ(s.property, c.remove);
        EXPECT_EQ(s.play, c.remove);
        EXPECT_EQ(s.moveUp, c.up);
        EXPECT_EQ(s.moveDown, c.down);
        EXPECT_TRUE(s.burn);
        EXPECT_FALSE(s.save);
    }
    // Unchecking modifies the layout and enables save.
    model.setChecked(0, false);
    EXPECT_TRUE(model.commandStates().save);
}

TEST_F(TrackListModelTest, WindowTitleNamesTheLayoutFile)
{
    EXPECT_EQ(model.windowTitle(), "Sonatrix - [New CD Layout]");
    model.setLayoutPath("/home/me/cds/road.trip.m3u");
    // The title uses the file name with only its last extension removed, so "road.trip.m3u" shows
    // as "road.trip".
    EXPECT_EQ(model.windowTitle(), "Sonatrix - [road.trip]");
    // newLayout resets the title and clears the modified flag.
    model.newLayout();
    EXPECT_EQ(model.windowTitle(), "Sonatrix - [New CD Layout]");
    EXPECT_FALSE(model.isModified());
}

TEST_F(TrackListModelTest, CheckingAnEstimatedRowMeasuresItOrReportsFileError)
{
    TrackItem a = makeItem("a", 100, false);
    a.lengthExact = false;
    TrackItem b = makeItem("b", 100, false);
    b.lengthExact = false;
    b.path = "/music/broken.mp3";
    model.insertRow(a);
    model.insertRow(b);
    model.setExactLengthMeasurer([](const std::string& path) -> std::optional<std::uint32_t> {
        if (path == "/music/broken.mp3")
            return std::nullopt;
        return 42 * disc::kBytesPerSecond;
    });

    // selectAll returns 1 for this pair, where one row is measured and one fails. The measured 42
    // s replaces the estimate for a.
    EXPECT_EQ(model.selectAll(), 1u);
    EXPECT_EQ(model.columnText(0, Column::Length), "  00:42");
    EXPECT_EQ(model.columnText(0, Column::Number), " 1");
    EXPECT_TRUE(model.isChecked(1)) << "the row stays checked";
    EXPECT_EQ(model.columnText(1, Column::Length), "~01:40");
    // b's failed measure keeps its 100 s estimate, so the total is 42 + 100.
    EXPECT_EQ(model.totals().seconds, 42u + 100);
}

TEST_F(TrackListModelTest, CheckedItemsAreTheBurnSelectionInRowOrder)
{
    model.insertRow(makeItem("a", 60));
    model.insertRow(makeItem("b", 60, false));
    model.insertRow(makeItem("c", 60));
    // The pointers come in row order and skip the unchecked b.
    std::vector<TrackItem*> items = model.checkedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->title, "a");
    EXPECT_EQ(items[1]->title, "c");
    EXPECT_EQ(model.checkedRows(), (std::vector<std::size_t>{0, 2}));

    // Removing row 0 renumbers c from 2 to 1.
    model.removeRow(0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{" ", " 1"}));
}

} // namespace
} // namespace layout
