/*
 * Drives the main window end to end through its menus, mouse, drag-and-drop, dialogs and language
 * switches, and checks the track list model, status texts, log, settings file and prompts that
 * result. Each test gets a fixture with a fresh temporary directory, paths and default settings
 * under it, and a visible window. Helpers add files and pump events until rows and log lines
 * settle, read model cells as display text, and send mouse events to the list's viewport. Messages
 * never appear on screen; the scripted prompter records them so tests can read its asked() list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QRegularExpression>

#include <set>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "qt_test_support.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"
#include "ui/language_change.h"
#include "ui/log_window.h"
#include "ui/capacity_gauge_widget.h"
#include "ui/cd_text_info_dialog.h"
#include "ui/id3_tag_page.h"
#include "ui/properties_dialog.h"
#include "support/mp3_fixture.h"
#include "ui/main_menu.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/track_list_view.h"
#include "url_recorder.h"

namespace ui {
namespace {

using uitest::pumpUntil;

// Members are built in declaration order and destroyed in reverse, so the window is destroyed
// before the texts, settings and prompter it was given.
class MainWindowTest : public ::testing::Test {
protected:
    // The order matters: paths must be resolved and the config folder created before default
    // settings are derived from them, and the window needs all of these. Showing it lets tests
    // check visibility, grab pixels and deliver viewport events.
    MainWindowTest()
    {
        paths = app::resolveAppPaths(dir.path(), dir / "config", app::Environment{});
        app::ensureConfigDir(paths);
        settings = app::defaultSettings(paths);
        window = std::make_unique<MainWindow>(settings, paths, texts, prompter);
        window->show();
    }

    // Reads through the view's model with DisplayRole, so it returns exactly what the list shows,
    // including padding such as " 1".
    QString cell(int row, int column) const
    {
        const QAbstractItemModel* m = window->trackView()->model();
        return m->data(m->index(row, column), Qt::DisplayRole).toString();
    }
    QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }
    // Adding finishes only after later event processing, so this pumps events until the row count
    // and the log line count both match. A non-empty log with one newline counts as 2 lines; an
    // empty log counts as 0. Waiting on both keeps refusal lines from arriving after the test
    // moves on.
    void addAndWait(const QStringList& files, int rows, int logLines)
    {
        window->addFiles(files);
        ASSERT_TRUE(pumpUntil([&] {
            const int lines = window->logWindow()->plainText().isEmpty()
                ? 0
                : static_cast<int>(window->logWindow()->plainText().count('\n')) + 1;
            return window->trackView()->model()->rowCount() == rows && lines == logLines;
        }));
    }
    // Column 1 is the Title column; its centre gives a point inside the row for mouse events.
    QPoint rowCentre(int row) const
    {
        const QAbstractItemModel* m = window->trackView()->model();
        return window->trackView()->visualRect(m->index(row, 1)).center();
    }
    // The button that changed is always the left one, while buttons gives the held state, so a
    // release passes NoButton.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QWidget* viewport = window->trackView()->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    testsupport::TempDir dir;
    app::AppPaths paths;
    app::Settings settings;
    base::TextLookup texts;
    // Answers every prompt with Ok and records each one for the tests to inspect.
    base::ScriptedPrompter prompter{{}, base::Answer::Ok};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, AddedWaveFilesBecomeNumberedRowsWithTotalsAndRefusalsGoToTheLog)
{
    testsupport::writeWaveFile(dir / "first.wav", {44100, 2, 16, 441000});    // 10 s → 00:11
    testsupport::writeWaveFile(dir / "second.wav", {22050, 1, 16, 110250});   // 5 s → 00:06
    // adpcm.wav is expected to be refused, as the first log line checks below.
    testsupport::writeWaveFile(dir / "adpcm.wav", {44100, 2, 16, 100, 0x0011});
    testsupport::writeFile(dir / "notes.txt", "text");

    // Of four files, two become rows and the two refusals become two log lines; the rows keep the
    // order first, second even though a refused file sat between them.
    addAndWait({path("first.wav"), path("adpcm.wav"), path("second.wav"), path("notes.txt")}, 2, 2);

    const QAbstractItemModel* m = window->trackView()->model();
    EXPECT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Location");
    EXPECT_EQ(cell(0, 0), " 1");
    EXPECT_EQ(cell(0, 1), "first");
    EXPECT_EQ(cell(0, 4), "  00:11");
    EXPECT_EQ(cell(0, 5), path("first.wav"));
    EXPECT_EQ(cell(1, 0), " 2");
    EXPECT_EQ(cell(1, 1), "second");
    EXPECT_EQ(cell(1, 4), "  00:06");
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // The total adds the shown lengths, 00:11 + 00:06 = 00:17.
    EXPECT_EQ(window->statusText(), "Total Tracks:2  Total Length: 00:17");
    EXPECT_EQ(window->deviceText(), "No CD-Writer is Found");
    EXPECT_EQ(window->windowTitle(), "Sonatrix - [New CD Layout][*]");

    // The failures are error lines with the time in front, and the log shows itself.
    ASSERT_TRUE(pumpUntil([&] { return window->logWindow()->isVisible(); }));
    const QStringList lines = window->logWindow()->plainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\]    Wave file .*adpcm\.wav holds IMA ADPCM audio)")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("File format of file " + path("notes.txt") + " is not supported."))
        << lines[1].toStdString();

    // Unchecking the first row renumbers; the totals still count it.
    window->trackView()->model()->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    // The number column counts only checked rows: with row 0 unchecked it shows blank and row 1
    // becomes number 1, while the totals still include both rows.
    EXPECT_EQ(cell(0, 0), " ");
    EXPECT_EQ(cell(1, 0), " 1");
    EXPECT_EQ(window->statusText(), "Total Tracks:2  Total Length: 00:17");
    EXPECT_TRUE(window->action(Command::Delete)->isEnabled()) << "the unchecked row became selected";
}

TEST_F(MainWindowTest, MenuCommandsEditTheListAndCopyTheToc)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        testsupport::writeWaveFile(dir / name, {44100, 2, 16, 44100});
    // 44100 frames at 44100 Hz is one second of audio, which each row shows as 00:02 in the copied
    // TOC.
    addAndWait({path("a.wav"), path("b.wav"), path("c.wav")}, 3, 0);

    // Nothing is selected after adding, so Delete has no target.
    EXPECT_FALSE(window->action(Command::Delete)->isEnabled());
    EXPECT_TRUE(window->action(Command::BurnNow)->isEnabled()) << "checked rows can be burned";
    EXPECT_EQ(window->action(Command::AddFiles)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(window->action(Command::ImportAudioCd)->text().toStdString(), "&Import Audio CD...");
    EXPECT_EQ(window->action(Command::ImportAudioCd)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

    // Select the last row and move it up.
    window->trackView()->selectionModel()->setCurrentIndex(window->trackView()->model()->index(2, 0),
                                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Row 2 is the last row, so it cannot move down.
    EXPECT_FALSE(window->action(Command::MoveDown)->isEnabled());
    window->action(Command::MoveUp)->trigger();
    // Moving c up swaps it with b, and the number column follows the new order.
    EXPECT_EQ(cell(1, 1), "c");
    EXPECT_EQ(cell(1, 0), " 2");
    EXPECT_TRUE(window->action(Command::MoveDown)->isEnabled());

    window->action(Command::CopyToc)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "01  Unknown Artist - a  [00:02]\n02  Unknown Artist - c  [00:02]\n03  Unknown Artist - b  [00:02]\n\n");
    // A successful copy also reports itself through the prompter.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "Successfully copy the TOC to clipboard.");

    // Delete removes the selected row, now c at row 1; b moves into row 1 and the selection stays
    // on row 1.
    window->action(Command::Delete)->trigger();
    EXPECT_EQ(window->trackView()->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, 1), "b");
    EXPECT_EQ(window->trackView()->selectionModel()->selectedRows().first().row(), 1);

    // Select None and Select All act on the check boxes, which shows as blanks or numbers in
    // column 0.
    window->action(Command::SelectNone)->trigger();
    EXPECT_EQ(cell(0, 0), " ");
    EXPECT_EQ(cell(1, 0), " ");
    window->action(Command::SelectAll)->trigger();
    EXPECT_EQ(cell(1, 0), " 2");

    window->action(Command::DeleteAll)->trigger();
    EXPECT_EQ(window->trackView()->model()->rowCount(), 0);
    EXPECT_EQ(window->statusText(), "Total Tracks:0  Total Length: 00:00");
}

TEST_F(MainWindowTest, DraggingARowTradesPlacesWithTheRowsItEnters)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        testsupport::writeWaveFile(dir / name, {44100, 2, 16, 44100});
    addAndWait({path("a.wav"), path("b.wav"), path("c.wav")}, 3, 0);

    // Press on row 0, nudge by 3 pixels, then move onto row 2 with the button held.
    mouse(QEvent::MouseButtonPress, rowCentre(0), Qt::LeftButton);
    mouse(QEvent::MouseMove, rowCentre(0) + QPoint(0, 3), Qt::LeftButton);
    mouse(QEvent::MouseMove, rowCentre(2), Qt::LeftButton);
    EXPECT_TRUE(window->trackView()->isDraggingRow());
    mouse(QEvent::MouseButtonRelease, rowCentre(2), Qt::NoButton);
    EXPECT_FALSE(window->trackView()->isDraggingRow());

    // Trading places as the drag enters rows turns a, b, c into c, b, a, and the numbers are
    // recomputed for the new order.
    EXPECT_EQ(cell(0, 1), "c");
    EXPECT_EQ(cell(1, 1), "b");
    EXPECT_EQ(cell(2, 1), "a");
    EXPECT_EQ(cell(0, 0), " 1");
    EXPECT_EQ(cell(2, 0), " 3");
    EXPECT_TRUE(window->trackList().isModified());
}

TEST_F(MainWindowTest, FilesDroppedOnTheListAreAddedInDropOrder)
{
    for (const char* name : {"z.wav", "y.wav"})
        testsupport::writeWaveFile(dir / name, {44100, 2, 16, 44100});
    QMimeData mime;
    // The web URL sits between two local files and is skipped; only the local files become rows.
    mime.setUrls({QUrl::fromLocalFile(path("z.wav")), QUrl("https://example.org/x.wav"),
                  QUrl::fromLocalFile(path("y.wav"))});
    QWidget* viewport = window->trackView()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop is handled later, so events are pumped until both rows exist.
    ASSERT_TRUE(pumpUntil([&] { return window->trackView()->model()->rowCount() == 2; }));
    EXPECT_EQ(cell(0, 1), "z");
    EXPECT_EQ(cell(1, 1), "y");
}

TEST_F(MainWindowTest, ClosingStoresGeometryAndColumnWidthsInTheSettingsFile)
{
    // The width is stored under the TitleWidth key and copied into the settings object the window
    // was given.
    window->trackView()->header()->resizeSection(1, 222);
    window->close();
    const std::string ini = testsupport::readFile(paths.settingsFile());
    EXPECT_NE(ini.find("TitleWidth=222"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Window]"), std::string::npos);
    EXPECT_EQ(settings.titleWidth, 222);
}

// A settings file that cannot be written is said when the window closes,
// with the system's reason, instead of being lost in silence.
TEST_F(MainWindowTest, ClosingSaysWhenTheSettingsCannotBeSaved)
{
    // A folder in place of the settings file makes the write fail, so closing must report the
    // system error text for that.
    std::filesystem::create_directories(paths.settingsFile()); // a folder where the file should be
    window->close();
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text,
              "The settings could not be saved to " + paths.settingsFile().string() + ": Is a directory");
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Error);
}

// Beside the totals of every row, the status bar and the gauge show what the
// next burn writes: the checked rows. The title marks an unsaved layout.
TEST_F(MainWindowTest, TheCheckedRowsTotalsStandBesideTheTotalsAndOnTheGauge)
{
    testsupport::writeWaveFile(dir / "ten.wav", {44100, 2, 16, 10 * 44100});
    testsupport::writeWaveFile(dir / "twenty.wav", {44100, 2, 16, 20 * 44100});
    addAndWait({path("ten.wav"), path("twenty.wav")}, 2, 0);
    // Each row's shown length is one second above its audio, so 10 s and 20 s give 00:11 + 00:21 =
    // 00:32.
    EXPECT_EQ(window->statusText(), "Total Tracks:2  Total Length: 00:32");
    EXPECT_EQ(window->checkedStatusText(), "Checked: 2 tracks, 00:32");
    // Adding files alone does not mark the layout modified; unchecking a row below does.
    EXPECT_FALSE(window->isWindowModified());

    QAbstractItemModel* m = window->trackView()->model();
    m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(window->statusText(), "Total Tracks:2  Total Length: 00:32");
    // Only the 20 s row is still checked, so the checked text and the gauge give 21 seconds while
    // the totals stay at 32.
    EXPECT_EQ(window->checkedStatusText(), "Checked: 1 track, 00:21");
    EXPECT_EQ(window->gauge()->seconds(), 32u);
    EXPECT_EQ(window->gauge()->checkedSeconds(), 21u);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(window->windowTitle().endsWith("[*]"));

    // The gauge: every row fills the bar green, the checked rows darken its lower half.
    CapacityGaugeWidget* gauge = window->gauge();
    gauge->setSeconds(3000);
    gauge->setCheckedSeconds(1200);
    const QImage shown = gauge->grab().toImage();
    const QRect bar = gauge->barRect();
    // Grabbing may scale the image by the device pixel ratio, so widget coordinates are scaled
    // into image pixels. Samples sit 2 pixels inside the bar's top or bottom edge.
    auto colourAt = [&](double fraction, bool lowerHalf) {
        const int x = bar.left() + static_cast<int>(fraction * bar.width());
        const int y = lowerHalf ? bar.bottom() - 2 : bar.top() + 2;
        return QColor(shown.pixel(x * shown.width() / gauge->width(), y * shown.height() / gauge->height()));
    };
    // At 0.1 of the width both halves lie inside the 1200 checked seconds, so the top is plain
    // green and the bottom is the dark green.
    EXPECT_EQ(colourAt(0.1, false), QColor(0x45, 0xB5, 0x2D));
    EXPECT_EQ(colourAt(0.1, true), QColor(0x23, 0x5E, 0x16));
    // The expectations need the bar's full width to stand for more than 3750 seconds: 0.4 of it
    // then lies past the 1200 checked seconds, and 0.8 of it lies past all 3000.
    EXPECT_EQ(colourAt(0.4, true), QColor(0x45, 0xB5, 0x2D)); // past the checked rows
    EXPECT_NE(colourAt(0.8, false), QColor(0x45, 0xB5, 0x2D)); // past every row
}

// A reloaded text lookup reaches the open windows at once: menus, the log
// window's caption and the list's column headers, and back again.
TEST_F(MainWindowTest, ALanguageSwitchReappliesEveryText)
{
    // The test file replaces the File menu text, New CD Layout, the log caption and STRINGS entry
    // 189, which the list uses as the Title header.
    testsupport::writeFile(dir / "lang_tst.ini",
                           "[MAIN_MENU]\nitem_01=&Datei\nitem_02=&Neues CD-Layout\n"
                           "[LOG_DIALOG]\nTitle=Protokoll\n[STRINGS]\n189=Titel\n");
    // The bridge forwards each reload of the text lookup to the open windows; without it the texts
    // below would not change.
    LanguageChangeBridge bridge(texts);
    QAction* newLayout = window->action(Command::NewLayout);
    ASSERT_EQ(newLayout->text(), "&New CD Layout");

    texts.reload(dir / "lang_tst.ini");
    EXPECT_EQ(newLayout->text(), "&Neues CD-Layout");
    EXPECT_EQ(window->menuBar()->actions().first()->text(), "&Datei");
    EXPECT_EQ(window->logWindow()->windowTitle(), "Protokoll");
    EXPECT_EQ(window->trackView()->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Titel");

    // Reloading with an empty path returns to the built-in English texts.
    texts.reload({});
    EXPECT_EQ(newLayout->text(), "&New CD Layout");
    EXPECT_EQ(window->logWindow()->windowTitle(), "Log");
}

// The Preference menu offers the shipped languages by their own names;
// choosing German turns the menus, a message box (Qt's buttons too) and a
// window caption German at once and selects the German help, and English
// turns them back.
TEST_F(MainWindowTest, TheLanguageMenuSwitchesEveryTextToGermanAndBack)
{
    // Installs Qt's own translations for the chosen language, so standard button texts such as Yes
    // also change.
    QtTranslations qtTexts(texts);
    LanguageChangeBridge bridge(texts);
    // A fresh message box each call, so its Yes button text reflects the translations installed at
    // that moment.
    auto yesButton = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes);
        return box.button(QMessageBox::Yes)->text();
    };
    const std::vector<QAction*>& languages = window->languageActions();
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0]->text(), "Deutsch");
    EXPECT_EQ(languages[1]->text(), "English");
    // The German action carries 58000 as its data, the id that chooseLanguage takes in the help
    // test.
    EXPECT_EQ(languages[0]->data().toInt(), 58000);
    EXPECT_TRUE(languages[1]->isChecked());
    // Menu bar entry 3 is the Preference menu, which holds the language actions.
    EXPECT_TRUE(window->menuBar()->actions().at(3)->menu()->actions().contains(languages[0]));

    languages[0]->trigger();
    EXPECT_TRUE(languages[0]->isChecked());
    EXPECT_FALSE(languages[1]->isChecked());
    EXPECT_EQ(window->action(Command::NewLayout)->text(), "&Neues CD-Layout");
    EXPECT_EQ(window->menuBar()->actions().at(3)->text(), "&Einstellungen");
    EXPECT_EQ(window->logWindow()->windowTitle(), "Protokoll");
    // The TOC message and the About text are read back from the prompter to see they come from the
    // German texts.
    window->copyTocToClipboard();
    EXPECT_EQ(prompter.asked().back().text, "Das Inhaltsverzeichnis wurde in die Zwischenablage kopiert.");
    window->action(Command::About)->trigger();
    EXPECT_NE(prompter.asked().back().text.find("Lizenz: GNU General Public License, Version 3 oder später"),
              std::string::npos)
        << prompter.asked().back().text;
    // Choosing a language stores both the language file and the matching help folder in the
    // settings.
    EXPECT_EQ(std::filesystem::path(settings.language).filename(), "lang_deu.ini");
    EXPECT_EQ(std::filesystem::path(settings.helpFile).filename(), "lang_deu");
    EXPECT_TRUE(qtTexts.active());
    EXPECT_EQ(yesButton(), "&Ja");

    // Switching back to English must also remove the Qt translations, so the Yes button reverts
    // too.
    languages[1]->trigger();
    EXPECT_EQ(window->action(Command::NewLayout)->text(), "&New CD Layout");
    EXPECT_EQ(window->menuBar()->actions().at(3)->text(), "&Preference");
    EXPECT_EQ(window->logWindow()->windowTitle(), "Log");
    window->copyTocToClipboard();
    EXPECT_EQ(prompter.asked().back().text, "Successfully copy the TOC to clipboard.");
    EXPECT_FALSE(qtTexts.active());
    EXPECT_EQ(yesButton(), "&Yes");
}

// Help ▸ Content (F1) opens the current language's start page in the
// desktop's browser; a language without help pages opens the English ones.
TEST_F(MainWindowTest, HelpContentOpensTheLanguagesHelpPagesElseTheEnglishOnes)
{
    // Records the file URLs the window asks the desktop to open, so no browser starts.
    UrlRecorder browser("file");
    QAction* content = window->action(Command::HelpContent);
    EXPECT_TRUE(content->isEnabled());
    EXPECT_EQ(content->shortcut(), QKeySequence(Qt::Key_F1));

    // Selecting German points the help at lang_deu, which holds an intro.html.
    window->chooseLanguage(58000);
    content->trigger();
    // A help folder without pages must fall back to the English intro page.
    settings.helpFile = (paths.helpDir() / "lang_xyz").string();
    content->trigger();
    ASSERT_EQ(browser.opened().size(), 2u);
    EXPECT_EQ(browser.opened()[0], QUrl::fromLocalFile(QString::fromStdString((paths.helpDir() / "lang_deu" / "intro.html").string())));
    EXPECT_EQ(browser.opened()[1], QUrl::fromLocalFile(QString::fromStdString((paths.helpDir() / "lang_eng" / "intro.html").string())));
    window->chooseLanguage(58001);
}

// Every entry of the main menu: its text, its accelerator, and whether it is
// enabled with an empty layout and no recorder, and with a selected row.
TEST_F(MainWindowTest, TheMenuTableGivesEveryEntryItsTextAcceleratorAndEnableRule)
{
    // Commands that need a row, a selection, a modified layout or a recorder.
    const std::set<Command> offWhenEmpty = {Command::Delete, Command::MoveUp,  Command::MoveDown, Command::Play,
                                            Command::Property, Command::BurnNow, Command::Save, Command::EjectCd,
                                            Command::CloseTray};
    // With rows present and the first one selected, only Move Up (no row above), Save (layout
    // unmodified) and the two recorder commands stay off.
    const std::set<Command> offWithFirstRowSelected = {Command::MoveUp, Command::Save, Command::EjectCd,
                                                       Command::CloseTray};
    // Each entry's action must match the table's text and shortcut and be enabled exactly when the
    // entry is available and not in the given off set.
    auto walk = [&](const std::set<Command>& off) {
        for (const MenuEntry& entry : mainMenuEntries()) {
            SCOPED_TRACE(entry.text);
            QAction* a = window->action(entry.command);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->text().toStdString(), entry.text);
            EXPECT_EQ(a->shortcut(), entry.accelerator);
            EXPECT_EQ(a->isEnabled(), entry.available && !off.contains(entry.command));
        }
    };
    walk(offWhenEmpty);
    EXPECT_EQ(window->action(Command::MoveUp)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
    EXPECT_EQ(window->action(Command::MoveDown)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (Command c : {Command::Options, Command::CdTextInfo, Command::VolumeControl, Command::About,
                      Command::CheckNewVersion})
        EXPECT_TRUE(window->isAvailable(c));

    for (const char* name : {"a.wav", "b.wav"})
        testsupport::writeWaveFile(dir / name, {44100, 2, 16, 44100});
    addAndWait({path("a.wav"), path("b.wav")}, 2, 0);
    // Selecting row 0 makes Delete, Move Down, Play, Property and Burn Now usable.
    window->trackList().select(0);
    walk(offWithFirstRowSelected);
}

// The context menu runs the main menu's commands and follows their enable rules.
TEST_F(MainWindowTest, TheTrackListContextMenuRunsTheMenuCommands)
{
    for (const char* name : {"a.wav", "b.wav"})
        testsupport::writeWaveFile(dir / name, {44100, 2, 16, 44100});
    addAndWait({path("a.wav"), path("b.wav")}, 2, 0);
    // Row 1 is the last row, so Move Down must be off and Move Up on.
    window->trackList().select(1);
    QMenu* popup = window->popupMenu();
    // Emitting aboutToShow runs the refresh that sets each popup item's enabled state from the
    // current selection.
    emit popup->aboutToShow();
    QStringList texts;
    QAction* moveUp = nullptr;
    QAction* moveDown = nullptr;
    for (QAction* item : popup->actions()) {
        if (item->isSeparator())
            continue;
        texts << item->text();
        if (item->text() == "Move &Up")
            moveUp = item;
        if (item->text() == "Move &Down")
            moveDown = item;
    }
    // Separators are skipped, so the order of item texts is checked on its own.
    EXPECT_EQ(texts.join('|').toStdString(),
              "Play|Property|&Delete|Move &Up|Move &Down|Select &All|Select None|Add &Files...|Copy TOC to Clipboard");
    ASSERT_TRUE(moveUp && moveDown);
    EXPECT_TRUE(moveUp->isEnabled());
    EXPECT_FALSE(moveDown->isEnabled()) << "the last row cannot move down";
    // Moving the last row up puts b first.
    moveUp->trigger();
    EXPECT_EQ(cell(0, 1), "b");
}

// Volume Control tries the desktop's mixers in turn; 137 once when none starts.
TEST_F(MainWindowTest, VolumeControlStartsTheFirstMixerThatRunsElseSaysSo)
{
    // The desktop variable picks which mixers are tried; with GNOME the settings panel comes
    // first.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    QStringList tried;
    QString runs;
    // The starter records each command line and reports success only for the program named in
    // runs, so the test decides which mixer starts.
    window->setProgramStarter([&](const QString& program, const QStringList& arguments) {
        tried << (program + " " + arguments.join(' ')).trimmed();
        return program == runs;
    });
    runs = "pavucontrol";
    window->action(Command::VolumeControl)->trigger();
    // Trying stops at the first mixer that starts, and success shows no message.
    EXPECT_EQ(tried.join('|').toStdString(), "gnome-control-center sound|pavucontrol");
    EXPECT_TRUE(prompter.asked().empty());

    tried.clear();
    runs.clear();
    window->action(Command::VolumeControl)->trigger();
    // With runs empty nothing starts: three candidates are tried, then one information message
    // gives text 137.
    EXPECT_EQ(tried.size(), 3);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, texts.text(137));
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Information);
    qunsetenv("XDG_CURRENT_DESKTOP");
}

// OK takes both album texts; Cancel keeps the old ones; 259 characters at most.
TEST_F(MainWindowTest, CdTextInfoTakesTheAlbumTextsOnOkAndKeepsThemOnCancel)
{
    struct Case {
        bool ok;
        QString title;
        std::string expectedTitle;
    };
    const QString tooLong(300, QChar(0x00E9)); // é
    // The cases share the window and settings and run in order: the Cancel case expects the title
    // stored by the first case, and its artist is still the one stored then.
    const Case cases[] = {
        {true, "Songs of the Sea", "Songs of the Sea"},
        {false, "Never stored", "Songs of the Sea"},
        {true, tooLong, QString(259, QChar(0x00E9)).toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTitle);
        // The first callback opens the modal dialog; the second runs while it is open and closes
        // it with accept or reject.
        uitest::whileModal<CdTextInfoDialog>([&] { window->action(Command::CdTextInfo)->trigger(); },
                                             [&](CdTextInfoDialog& dialog) {
                                                 dialog.titleField()->clear();
                                                 dialog.titleField()->insert(c.title);
                                                 dialog.artistField()->setText("The Crew");
                                                 c.ok ? dialog.accept() : dialog.reject();
                                             });
        EXPECT_EQ(settings.albumTitle, c.expectedTitle);
        EXPECT_EQ(settings.albumArtist, "The Crew");
    }
}

TEST_F(MainWindowTest, AboutAndCheckForNewVersionNameTheVersionAndTheLibraries)
{
    window->action(Command::About)->trigger();
    window->action(Command::CheckNewVersion)->trigger();
    ASSERT_EQ(prompter.asked().size(), 2u);
    const std::string about = prompter.asked()[0].text;
    // Each named part must appear somewhere in the About text; the order is not checked.
    for (const char* part : {"Sonatrix 0.1.0", "Licence: ", "Qt 6.", "TagLib 1.", "libcurl ", "libsndfile", "libdiscid"})
        EXPECT_NE(about.find(part), std::string::npos) << part << " in " << about;
    EXPECT_EQ(prompter.asked()[0].caption, "About Sonatrix");
    const std::string update = prompter.asked()[1].text;
    EXPECT_NE(update.find("Sonatrix 0.1.0"), std::string::npos);
    EXPECT_NE(update.find("distribution's packages"), std::string::npos);
}

// The ID3 Tag page saves the tag on OK, and every row of that file takes
// the new title, artist and album.
TEST_F(MainWindowTest, TheId3TagPageRetitlesEveryRowOfTheFile)
{
    testsupport::writeMp3File(dir / "song.mp3", {"Old", "Someone", "Something", 40, {}});
    // The same file added twice gives two rows that refer to one tag.
    addAndWait({path("song.mp3"), path("song.mp3")}, 2, 0);
    window->trackList().select(0);
    uitest::whileModal<PropertiesDialog>([&] { window->action(Command::Property)->trigger(); },
                                         [&](PropertiesDialog& dialog) {
                                             ASSERT_NE(dialog.id3Page(), nullptr);
                                             EXPECT_EQ(dialog.id3Page()->titleField()->text(), "Old");
                                             dialog.id3Page()->titleField()->setText("New Title");
                                             dialog.accept();
                                             // If accepting left the dialog open, rejecting it
                                             // keeps the modal loop from waiting forever.
                                             if (dialog.isVisible())
                                                 dialog.reject();
                                         });
    // Only the title changed; artist and album come back from the saved tag, so every row of the
    // file shows them.
    for (int row : {0, 1}) {
        EXPECT_EQ(cell(row, 1), "New Title");
        EXPECT_EQ(cell(row, 2), "Someone");
    }
    // The new title is read back from the file itself, and no prompt appeared along the way.
    EXPECT_EQ(audio::readId3Fields(dir / "song.mp3")->title, "New Title");
    EXPECT_TRUE(prompter.asked().empty());
}

// An empty list says how to fill it; long texts show whole in a tooltip; the
// log window opens at its first line.
TEST_F(MainWindowTest, TheListHintsTooltipsAndTheLogOpeningAtItsStart)
{
    EXPECT_EQ(window->trackView()->emptyHint(), "Add files with Ctrl+F or drop them here");
    const std::string longName = std::string(120, 'x');
    testsupport::writeWaveFile(dir / (longName + ".wav"), {44100, 2, 16, 44100});
    addAndWait({path(longName + ".wav")}, 1, 0);
    const QAbstractItemModel* m = window->trackView()->model();
    // The full 120-character name comes back as the title tooltip, while the short length column
    // has no tooltip.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ToolTipRole).toString().toStdString(), longName);
    EXPECT_FALSE(m->data(m->index(0, 4), Qt::ToolTipRole).isValid());

    for (int i = 0; i < 200; ++i)
        window->logWindow()->appendLine("line " + std::to_string(i), base::LogKind::Information);
    window->showLog();
    EXPECT_EQ(window->logWindow()->firstVisibleLine(), 0);
}

} // namespace
} // namespace ui
