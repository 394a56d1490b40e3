#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "player/null_wave_out.h"
#include "player/player_controller.h"
#include "qt_test_support.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"
#include "ui/main_window.h"
#include "ui/player_host.h"
#include "ui/player_window.h"
#include "ui/track_list_view.h"

// The mini player from the main window: Action ▸ Play and a double-click
// open it at the settings' position on a null sink that plays in real time.
namespace ui {
namespace {

using uitest::pumpUntil;

class PlayerWindowTest : public ::testing::Test {
protected:
    PlayerWindowTest()
    {
        paths = app::resolveAppPaths(dir.path(), dir / "config", app::Environment{});
        app::ensureConfigDir(paths);
        settings = app::defaultSettings(paths);
        settings.playerX = 140;
        settings.playerY = 90;
        window = std::make_unique<MainWindow>(settings, paths, texts, prompter);
        window->player().setOutputFactory(
            [] { return std::make_unique<player::NullWaveOut>(player::NullWaveOut::Pace::RealTime); });
        window->show();
    }
    ~PlayerWindowTest() override { window.reset(); }

    void addRows(int count, std::uint32_t seconds = 3)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const auto file = dir / ("track" + std::to_string(i + 1) + ".wav");
            testsupport::writeWaveFile(file, {44100, 2, 16, seconds * 44100});
            files << QString::fromStdString(file.string());
        }
        window->addFiles(files);
        ASSERT_TRUE(pumpUntil([&] { return window->trackList().rowCount() == static_cast<std::size_t>(count); }));
    }
    std::string rowPath(std::size_t row) { return window->trackList().item(row).path; }
    std::string rowTitle(std::size_t row) { return " *** " + rowPath(row) + " ***"; }
    PlayerWindow* player() { return window->player().window(); }
    std::string shownTitle() { return player()->titleLabel()->text().toStdString(); }
    std::string shownTime() { return player()->timeLabel()->text().toStdString(); }
    // The point of the position slider's groove at this fraction of its width.
    QPoint grooveAt(double fraction)
    {
        QSlider* slider = player()->positionSlider();
        return {static_cast<int>(slider->width() * fraction), slider->height() / 2};
    }

    testsupport::TempDir dir;
    app::AppPaths paths;
    app::Settings settings;
    base::TextLookup texts;
    base::ScriptedPrompter prompter{{}, base::Answer::Ok};
    std::unique_ptr<MainWindow> window;
};

TEST_F(PlayerWindowTest, PlayOpensThePlayerAtItsPlaceAndCloseKeepsThePlace)
{
    addRows(2);
    QAction* play = window->action(Command::Play);
    EXPECT_EQ(play->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Without a selected row nothing opens.
    window->trackList().select(std::nullopt);
    play->trigger();
    EXPECT_EQ(player(), nullptr);

    window->trackList().select(1);
    ASSERT_TRUE(play->isEnabled());
    play->trigger();
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(player()->isVisible());
    EXPECT_FALSE(player()->isModal());
    EXPECT_EQ(player()->pos(), QPoint(140, 90));
    EXPECT_EQ(player()->windowTitle(), "Internal Mini Player");
    EXPECT_EQ(player()->titleLabel()->text().toStdString(), " *** " + rowPath(1) + " ***");
    EXPECT_EQ(player()->timeLabel()->text(), "00:00 / 00:04");
    EXPECT_EQ(player()->positionSlider()->maximum(), 4);
    EXPECT_EQ(player()->playButton()->text(), "Play");

    // Next wraps around to the first row and moves the list's selection.
    player()->nextButton()->click();
    EXPECT_EQ(window->trackList().selectedRow(), std::optional<std::size_t>(0));
    EXPECT_EQ(player()->titleLabel()->text().toStdString(), " *** " + rowPath(0) + " ***");
    player()->stopButton()->click();
    EXPECT_EQ(player()->titleLabel()->text(), "== Internal Mini Player ==");

    player()->move(200, 150);
    const QPoint place = player()->pos();
    player()->closeButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return player() == nullptr; }));
    EXPECT_EQ(settings.playerX, place.x());
    EXPECT_EQ(settings.playerY, place.y());
}

// The handle goes where the slider is pressed and follows the drag, with
// the time beside it; only the release moves the playback, to exactly there.
TEST_F(PlayerWindowTest, TheSliderFollowsTheDragAndTheReleasePlaysFromThere)
{
    addRows(2, 60);
    window->trackList().select(0);
    window->action(Command::Play)->trigger();
    ASSERT_NE(player(), nullptr);
    QSlider* slider = player()->positionSlider();
    ASSERT_EQ(slider->maximum(), 61);
    slider->resize(610, slider->height());

    QTest::mousePress(slider, Qt::LeftButton, {}, grooveAt(0.75));
    EXPECT_TRUE(slider->isSliderDown());
    const int pressed = slider->sliderPosition();
    EXPECT_NEAR(pressed, 46, 2);
    EXPECT_EQ(shownTime(), player::positionText(pressed, 61 * 176400));
    QTest::mouseMove(slider, grooveAt(0.25));
    const int dragged = slider->sliderPosition();
    EXPECT_NEAR(dragged, 15, 2);
    EXPECT_EQ(shownTime(), player::positionText(dragged, 61 * 176400));
    // The position timer does not pull the handle back while it is held.
    player()->controller().tick();
    EXPECT_EQ(slider->sliderPosition(), dragged);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, grooveAt(0.25));
    EXPECT_FALSE(slider->isSliderDown());
    EXPECT_EQ(slider->value(), dragged);
    EXPECT_EQ(player()->controller().view().sliderPosition, dragged);
    EXPECT_EQ(shownTitle(), rowTitle(0));
    // The playback goes on from there.
    ASSERT_TRUE(pumpUntil([&] { return slider->value() == dragged + 1; }));
    EXPECT_EQ(shownTime(), player::positionText(dragged + 1, 61 * 176400));

    // Keys step the handle; the playback follows once they rest.
    slider->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(slider, Qt::Key_PageUp);
    const int stepped = slider->sliderPosition();
    EXPECT_GE(stepped, dragged + 31);
    ASSERT_TRUE(pumpUntil([&] { return player()->controller().view().sliderPosition >= stepped + 1; }));
    EXPECT_LE(player()->controller().view().sliderPosition, stepped + 2);
}

// Any number of seeks leave Next, Previous and the move to the next row at
// a track's end working.
TEST_F(PlayerWindowTest, NextPreviousAndTheTracksEndWorkAfterSeeks)
{
    addRows(3, 60);
    window->trackList().select(0);
    window->action(Command::Play)->trigger();
    ASSERT_NE(player(), nullptr);
    QSlider* slider = player()->positionSlider();
    for (double at : {0.5, 0.1, 0.9, 0.3, 0.6})
        QTest::mouseClick(slider, Qt::LeftButton, {}, grooveAt(at));
    player()->nextButton()->click();
    EXPECT_EQ(window->trackList().selectedRow(), std::optional<std::size_t>(1));
    EXPECT_EQ(shownTitle(), rowTitle(1));
    ASSERT_TRUE(pumpUntil([&] { return slider->value() == 1; }));
    QTest::mouseClick(slider, Qt::LeftButton, {}, grooveAt(0.2));
    player()->previousButton()->click();
    EXPECT_EQ(shownTitle(), rowTitle(0));
    ASSERT_TRUE(pumpUntil([&] { return slider->value() == 1; }));

    // A seek to the last second: the next row follows when it has played.
    QTest::mouseClick(slider, Qt::LeftButton, {}, grooveAt(1.0));
    EXPECT_EQ(player()->controller().view().sliderPosition, 61);
    ASSERT_TRUE(pumpUntil([&] { return shownTitle() == rowTitle(1); }));
    EXPECT_EQ(window->trackList().selectedRow(), std::optional<std::size_t>(1));
    ASSERT_TRUE(pumpUntil([&] { return slider->value() == 1; }));
}

// The place and the volume are kept: opened again, the window is where it
// was left, however often, and plays at the volume it was left at.
TEST_F(PlayerWindowTest, PlaceAndVolumeAreKeptFromOneOpeningToTheNext)
{
    addRows(1);
    settings.playerVolume = 30;
    window->trackList().select(0);
    window->action(Command::Play)->trigger();
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->volumeSlider()->value(), 30);
    player()->volumeSlider()->setValue(70);
    player()->move(310, 220);
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        player()->closeButton()->click();
        ASSERT_TRUE(pumpUntil([&] { return player() == nullptr; }));
        EXPECT_EQ(QPoint(settings.playerX, settings.playerY), QPoint(310, 220));
        EXPECT_EQ(settings.playerVolume, 70);
        window->action(Command::Play)->trigger();
        ASSERT_NE(player(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return player()->isVisible(); }));
        EXPECT_EQ(player()->pos(), QPoint(310, 220));
        EXPECT_EQ(player()->volumeSlider()->value(), 70);
    }
}

TEST_F(PlayerWindowTest, DoubleClickPlaysTheRowAndAnOpenPlayerTakesTheNextRequest)
{
    addRows(3);
    const QAbstractItemModel* model = window->trackView()->model();
    emit window->trackView()->doubleClicked(model->index(2, 1));
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(window->trackList().selectedRow(), std::optional<std::size_t>(2));
    EXPECT_EQ(player()->titleLabel()->text().toStdString(), " *** " + rowPath(2) + " ***");
    PlayerWindow* first = player();
    emit window->trackView()->doubleClicked(model->index(0, 1));
    ASSERT_TRUE(pumpUntil([&] { return player()->titleLabel()->text().toStdString() == " *** " + rowPath(0) + " ***"; }));
    EXPECT_EQ(player(), first);

    // The volume slider sets the player's own output volume.
    player()->volumeSlider()->setValue(40);
    EXPECT_EQ(player()->controller().view().volumePercent, 40);
    // Message 1251 (a burn starting, the program's exit) closes it.
    window->player().close();
    ASSERT_TRUE(pumpUntil([&] { return player() == nullptr; }));
}

TEST_F(PlayerWindowTest, EscapeStopsAndClosesThePlayerAndClosingTheMainWindowClosesItToo)
{
    addRows(1);
    window->trackList().select(0);
    window->action(Command::Play)->trigger();
    ASSERT_NE(player(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(player(), &escape);
    ASSERT_TRUE(pumpUntil([&] { return player() == nullptr; }));

    window->action(Command::Play)->trigger();
    ASSERT_NE(player(), nullptr);
    player()->move(60, 70);
    const QPoint place = player()->pos();
    window->close();
    EXPECT_EQ(settings.playerX, place.x());
    EXPECT_EQ(settings.playerY, place.y());
    ASSERT_TRUE(pumpUntil([&] { return player() == nullptr; }));
}

} // namespace
} // namespace ui
