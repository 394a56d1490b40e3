#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <deque>
#include <filesystem>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "layout/layout_files.h"
#include "support/mp3_fixture.h"
#include "support/question_script.h"
#include "qt_test_support.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"
#include "ui/main_window.h"
#include "ui/search_pane.h"
#include "ui/log_window.h"
#include "ui/track_list_view.h"
#include "ui/track_table_model.h"

// The main window's layout files and search pane, driven as a user would
// (the Qt application comes from qt_test_support's environment).
namespace ui {
namespace {

using uitest::pumpUntil;

namespace fs = std::filesystem;

class ScriptedDialogs final : public layout::LayoutFileDialogs {
public:
    std::optional<std::string> chooseFileToOpen() override { return open; }
    std::optional<std::string> chooseFileToSave() override { return save; }
    std::optional<std::string> open;
    std::optional<std::string> save;
};

class LayoutWindowTest : public ::testing::Test {
protected:
    LayoutWindowTest()
    {
        paths = app::resolveAppPaths(dir.path(), dir / "config", app::Environment{});
        app::ensureConfigDir(paths);
        settings = app::defaultSettings(paths);
        fs::create_directories(dir / "music" / "sub");
    }

    void openWindow()
    {
        window = std::make_unique<MainWindow>(settings, paths, texts, prompter);
        window->layoutFiles().setDialogs(dialogs);
        window->show();
    }
    SearchPane& pane() const { return *window->searchPane(); }
    QAbstractItemModel* results() const { return pane().searchList()->model(); }
    QAbstractItemModel* tracks() const { return window->trackView()->model(); }
    QString cell(const QAbstractItemModel* model, int row, int column) const
    {
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }
    void pressKey(QWidget* widget, int key)
    {
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &override);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }
    void drop(QWidget* target, QMimeData& mime)
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
    // A layout opened from a playlist of two WAVE files, then modified.
    void openModifiedLayout()
    {
        testsupport::writeWaveFile(dir / "a.wav", {44100, 2, 16, 44100});
        testsupport::writeWaveFile(dir / "b.wav", {44100, 2, 16, 44100});
        testsupport::writeFile(dir / "old.m3u", "a.wav\nb.wav\n");
        window->dropFiles({qpath("old.m3u")});
        ASSERT_TRUE(pumpUntil([&] { return tracks()->rowCount() == 2; }));
        ASSERT_FALSE(window->trackList().isModified());
        tracks()->setData(tracks()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        ASSERT_TRUE(window->trackList().isModified());
        ASSERT_TRUE(window->action(Command::Save)->isEnabled());
    }

    testsupport::TempDir dir;
    app::AppPaths paths;
    app::Settings settings;
    base::TextLookup texts;
    testsupport::QuestionScript prompter;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

TEST_F(LayoutWindowTest, AFolderIsListedSearchedAndTwoCheckedCandidatesJoinTheLayout)
{
    testsupport::writeMp3File(dir / "music" / "a.mp3", {.title = "Alpha"});
    testsupport::writeMp3File(dir / "music" / "b.mp3", {.title = "Beta Love", .artist = "Band"});
    testsupport::writeMp3File(dir / "music" / "small.mp3", {.title = "Small love", .frames = 100});
    testsupport::writeMp3File(dir / "music" / "sub" / "c.MP3", {.title = "Gamma", .album = "LOVE"});
    openWindow();

    // Choosing the folder lists its own MP3 files, small ones too.
    pane().selectFolder(qpath("music"));
    ASSERT_TRUE(pumpUntil([&] { return results()->rowCount() == 3 && !pane().controller().view().listing; }));
    EXPECT_EQ(cell(results(), 0, 1), "Alpha");
    EXPECT_EQ(results()->columnCount(), 6);
    EXPECT_EQ(results()->headerData(4, Qt::Horizontal).toString(), "Length");

    // Enter in the search field searches the folder and its subfolders.
    pane().searchField()->setText("love");
    pressKey(pane().searchField(), Qt::Key_Return);
    EXPECT_EQ(pane().searchButton()->text(), "Stop Search");
    ASSERT_TRUE(pumpUntil([&] { return !pane().controller().view().searching; }));
    EXPECT_EQ(pane().searchButton()->text(), "Search Now!");
    ASSERT_EQ(results()->rowCount(), 2);
    EXPECT_EQ(cell(results(), 0, 1), "Beta Love");
    EXPECT_EQ(cell(results(), 0, 2), "Band");
    EXPECT_EQ(cell(results(), 0, 4), "~00:05");
    EXPECT_EQ(cell(results(), 1, 1), "Gamma");
    EXPECT_EQ(cell(results(), 1, 5), qpath("music/sub/c.MP3"));
    EXPECT_TRUE(prompter.asked.empty());

    // Checking measures a candidate in the background; adding queues the checked ones.
    for (int row : {0, 1})
        results()->setData(results()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(pumpUntil([&] { return cell(results(), 0, 4) == "  00:05"; }));
    pane().addCheckedButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return tracks()->rowCount() == 2; }));
    EXPECT_EQ(cell(tracks(), 0, 1), "Beta Love");
    EXPECT_EQ(cell(tracks(), 0, 0), " 1");
    EXPECT_EQ(cell(tracks(), 1, 5), qpath("music/sub/c.MP3"));
    EXPECT_EQ(cell(tracks(), 1, 4), "  00:05");
    EXPECT_EQ(results()->data(results()->index(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    // "Clear Search Result" (Ctrl+R) empties the list of unchecked rows.
    EXPECT_EQ(window->action(Command::ClearSearchResult)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    window->action(Command::ClearSearchResult)->trigger();
    EXPECT_EQ(results()->rowCount(), 0);
}

TEST_F(LayoutWindowTest, RowsDraggedFromTheSearchListAndDroppedPlaylistsReachTheLayout)
{
    testsupport::writeMp3File(dir / "music" / "a.mp3", {.title = "Alpha"});
    testsupport::writeMp3File(dir / "music" / "b.mp3", {.title = "Beta"});
    openWindow();
    pane().selectFolder(qpath("music"));
    ASSERT_TRUE(pumpUntil([&] { return results()->rowCount() == 2 && !pane().controller().view().listing; }));

    std::unique_ptr<QMimeData> dragged(results()->mimeData({results()->index(1, 1), results()->index(1, 3)}));
    ASSERT_TRUE(dragged->hasFormat(kSearchRowsFormat));
    drop(window->trackView()->viewport(), *dragged);
    ASSERT_TRUE(pumpUntil([&] { return tracks()->rowCount() == 1; }));
    EXPECT_EQ(cell(tracks(), 0, 1), "Beta");

    // A dropped playlist becomes the layout; the other files join it.
    testsupport::writeFile(dir / "list.pls", "[playlist]\nFile1=music/a.mp3\n");
    testsupport::writeWaveFile(dir / "extra.wav", {44100, 2, 16, 44100});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(qpath("list.pls")), QUrl::fromLocalFile(qpath("extra.wav"))});
    drop(window->trackView()->viewport(), files);
    ASSERT_TRUE(pumpUntil([&] { return tracks()->rowCount() == 2 && cell(tracks(), 1, 1) == "extra"; }));
    EXPECT_EQ(cell(tracks(), 0, 1), "Alpha");
    EXPECT_EQ(window->windowTitle(), "Sonatrix - [list][*]");
    EXPECT_TRUE(prompter.asked.empty()) << "the layout was not modified";
}

// The folder tree shows the file system from "/" without hidden folders, has
// places for the home folder, /media and /mnt, opens at the folder chosen
// last with its subfolders in view, chooses a folder dropped on it and keeps
// the choice for the next start.
TEST_F(LayoutWindowTest, TheFolderTreeReachesEveryFolderAndOpensAtTheOneChosenLast)
{
    fs::create_directories(dir / "music" / ".hidden");
    fs::create_directories(dir / "music" / "b-side");
    testsupport::writeWaveFile(dir / "a.wav", {44100, 2, 16, 44100});
    settings.searchFolder = path("music");
    openWindow();
    QTreeView* tree = pane().folderTree();
    const QAbstractItemModel* folders = tree->model();

    ASSERT_EQ(folders->rowCount(tree->rootIndex()), 1);
    EXPECT_EQ(folders->index(0, 0, tree->rootIndex()).data(QFileSystemModel::FilePathRole).toString(), "/");
    EXPECT_EQ(pane().currentFolder(), qpath("music"));
    // The folder's row by its path: the model may build a folder's rows anew
    // when a folder above it changes (other programs write to /tmp).
    const auto* fileSystem = qobject_cast<const QFileSystemModel*>(folders);
    ASSERT_NE(fileSystem, nullptr);
    const auto music = [&] { return fileSystem->index(qpath("music")); };
    ASSERT_TRUE(pumpUntil([&] { return folders->rowCount(music()) == 2; })); // not .hidden
    QStringList subfolders;
    for (int row = 0; row < folders->rowCount(music()); ++row)
        subfolders << folders->index(row, 0, music()).data().toString();
    EXPECT_EQ(subfolders, (QStringList{"b-side", "sub"}));
    // The tree opens the folder again after each directory it loads, so it ends open.
    EXPECT_TRUE(pumpUntil([&] { return tree->isExpanded(music()); }));
    ASSERT_TRUE(pumpUntil([&] { return tree->viewport()->rect().contains(tree->visualRect(music()).center()); }));

    // The places: the home folder first, under its own name.
    ASSERT_FALSE(pane().placeButtons().empty());
    QToolButton* home = pane().placeButtons().front();
    EXPECT_EQ(home->text(), "Home");
    EXPECT_EQ(home->property("folder").toString(), QDir::homePath());
    for (QToolButton* place : pane().placeButtons())
        EXPECT_TRUE(QFileInfo(place->property("folder").toString()).isDir());
    home->click();
    EXPECT_EQ(pane().currentFolder(), QDir::homePath());

    // A folder dropped on the tree is chosen; a file is not.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(qpath("music/sub"))});
    drop(tree->viewport(), folder);
    EXPECT_EQ(pane().currentFolder(), qpath("music/sub"));
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(qpath("a.wav"))});
    drop(tree->viewport(), file);
    EXPECT_EQ(pane().currentFolder(), qpath("music/sub"));
    EXPECT_EQ(tracks()->rowCount(), 0);

    // "Search Now!" searches the chosen folder: no "Please specify a directory".
    pane().pressSearchButton();
    ASSERT_TRUE(pumpUntil([&] { return !pane().controller().view().searching; }));
    EXPECT_EQ(prompter.asked.size(), 1u); // "No mp3 file has been found."

    window->close();
    EXPECT_EQ(settings.searchFolder, path("music/sub"));
}

// A folder dropped on the track list adds the audio files in it and its
// subfolders, sorted by path; other files in it are passed over.
TEST_F(LayoutWindowTest, AFolderDroppedOnTheTrackListAddsItsAudioFilesSortedByPath)
{
    fs::create_directories(dir / "album" / "cd2");
    for (const char* name : {"album/b.wav", "album/a.wav", "album/cd2/c.wav"})
        testsupport::writeWaveFile(dir / name, {44100, 2, 16, 44100});
    testsupport::writeFile(dir / "album" / "cover.jpg", "jpeg");
    openWindow();
    QMimeData album;
    album.setUrls({QUrl::fromLocalFile(qpath("album"))});
    drop(window->trackView()->viewport(), album);
    ASSERT_TRUE(pumpUntil([&] { return tracks()->rowCount() == 3; }));
    EXPECT_EQ(cell(tracks(), 0, 1), "a");
    EXPECT_EQ(cell(tracks(), 1, 1), "b");
    EXPECT_EQ(cell(tracks(), 2, 1), "c");
    EXPECT_TRUE(window->logWindow()->plainText().isEmpty()) << window->logWindow()->plainText().toStdString();
}

TEST_F(LayoutWindowTest, TheSavePromptGuardsNewOpenExitAndTheCloseBox)
{
    enum class Way { New, Open, Exit, CloseBox };
    struct Case {
        Way way;
        base::Answer answer;
    };
    const Case cases[] = {
        {Way::New, base::Answer::Yes},      {Way::New, base::Answer::No},      {Way::New, base::Answer::Cancel},
        {Way::Open, base::Answer::Yes},     {Way::Open, base::Answer::No},     {Way::Open, base::Answer::Cancel},
        {Way::Exit, base::Answer::Yes},     {Way::Exit, base::Answer::No},     {Way::Exit, base::Answer::Cancel},
        {Way::CloseBox, base::Answer::Yes}, {Way::CloseBox, base::Answer::No}, {Way::CloseBox, base::Answer::Cancel},
    };
    testsupport::writeFile(dir / "next.m3u", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way) * 10 + static_cast<int>(c.answer));
        prompter.script({});
        dialogs.open = path("next.m3u");
        openWindow();
        openModifiedLayout();
        prompter.script({c.answer});
        switch (c.way) {
        case Way::New: window->action(Command::NewLayout)->trigger(); break;
        case Way::Open: window->action(Command::OpenLayout)->trigger(); break;
        case Way::Exit: window->action(Command::Exit)->trigger(); break;
        case Way::CloseBox: {
            QCloseEvent event;
            QApplication::sendEvent(window.get(), &event);
            if (event.isAccepted())
                window->hide();
            break;
        }
        }
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "The CD layout is modified. Do you want to save it?");
        const bool goesOn = c.answer != base::Answer::Cancel;
        const bool closes = c.way == Way::Exit || c.way == Way::CloseBox;
        EXPECT_EQ(testsupport::readFile(dir / "old.m3u"), c.answer == base::Answer::Yes ? "#EXTM3U\n#EXTINF:2, Unknown Artist - b\n" + path("b.wav") + "\n"
                                                                  : "a.wav\nb.wav\n");
        EXPECT_EQ(window->isVisible(), !(goesOn && closes));
        if (!closes) {
            EXPECT_EQ(tracks()->rowCount(), goesOn ? 0 : 2);
        }
        window.reset();
        testsupport::writeFile(dir / "old.m3u", "a.wav\nb.wav\n");
    }
}

TEST_F(LayoutWindowTest, EscapeDoesNotCloseTheWindowAndTheSplitterIsKept)
{
    settings.splitX = 255;
    openWindow();
    auto* splitter = qobject_cast<QSplitter*>(window->centralWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->sizes().first(), 255) << window->searchPane()->minimumSizeHint().width();
    pressKey(window.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.asked.empty());

    splitter->setSizes({0, 800});
    window->close();
    EXPECT_EQ(settings.searchPanel, 0);
    EXPECT_EQ(settings.splitX, 255);
    window.reset();
    openWindow();
    EXPECT_EQ(qobject_cast<QSplitter*>(window->centralWidget())->sizes().first(), 0);
}

} // namespace
} // namespace ui
