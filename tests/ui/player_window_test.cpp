#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <memory>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "player/null_wave_out.h"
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

    void addRows(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const auto file = dir / ("track" + std::to_string(i + 1) + ".wav");
            testsupport::writeWaveFile(file, {44100, 2, 16, 3 * 44100});
            files << QString::fromStdString(file.string());
        }
        window->addFiles(files);
        ASSERT_TRUE(pumpUntil([&] { return window->trackList().rowCount() == static_cast<std::size_t>(count); }));
    }
    std::string rowPath(std::size_t row) { return window->trackList().item(row).path; }
    PlayerWindow* player() { return window->player().window(); }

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
