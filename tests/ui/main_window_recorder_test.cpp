#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_paths.h"
#include "app/first_start_recorder.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/manual_reset_event.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "driver/cdr_driver.h"
#include "import/accuraterip_oracle.h"
#include "import/import_messages.h"
#include "player/null_wave_out.h"
#include "burn/burn_session.h"
#include "qt_test_support.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"
#include "ui/burn_dialog.h"
#include "ui/log_window.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/player_host.h"

// The main window's recorder: set up at start from the settings, shown in the
// status bar, and used by the tray, erase and burn commands. The recorder is
// Sonatrix's virtual image recorder behind its ASPI manager, as a machine
// without an optical writer gets it on the first start.
#ifndef SONATRIX_ASPI_LIBRARY
#define SONATRIX_ASPI_LIBRARY ""
#endif

namespace ui {
namespace {

constexpr int kDeadlineMs = 60000;

// Burns and ejects through the virtual drive take longer than the usual pump.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kDeadlineMs)
{
    return uitest::pumpUntil(done, timeoutMs);
}

// A prompter whose script a test can replace while the window holds it.
class ReplaceablePrompter final : public base::Prompter {
public:
    void script(std::vector<base::Answer> answers, base::Answer fallback)
    {
        inner_ = std::make_unique<base::ScriptedPrompter>(std::move(answers), fallback);
    }
    base::Answer ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                     base::Icon icon) override
    {
        return inner_->ask(text, caption, buttons, icon);
    }
    std::vector<base::ScriptedPrompter::Question> asked() const { return inner_->asked(); }

private:
    std::unique_ptr<base::ScriptedPrompter> inner_ = std::make_unique<base::ScriptedPrompter>(
        std::vector<base::Answer>{}, base::Answer::Yes);
};

// What a burn through the modal dialog came to.
struct BurnOutcome {
    burn::BurnState state = burn::BurnState::Idle;
    std::string statusText;
    std::string errorText;
};

class MainWindowRecorderTest : public ::testing::Test {
protected:
    MainWindowRecorderTest() { useFolder(dir.path()); }

    void SetUp() override
    {
        if (std::string(SONATRIX_ASPI_LIBRARY).empty())
            GTEST_SKIP() << "this build has no ASPI manager";
    }

    // The program and configuration directories under a folder of its own.
    void useFolder(const std::filesystem::path& root)
    {
        std::filesystem::create_directories(root);
        paths = app::resolveAppPaths(root, root / "config", app::Environment{});
        app::ensureConfigDir(paths);
    }

    ~MainWindowRecorderTest() override
    {
        if (window)
            window->close();
    }

    // The settings of a start on the virtual recorder: the ASPI manager of
    // this build, and the default vdrive.ini that start-up writes.
    // A drivesIni replaces the default vdrive.ini.
    void startOnVirtualRecorder(int normalize = 0, const std::string& drivesIni = {})
    {
        if (!drivesIni.empty())
            testsupport::writeFile(paths.virtualDriveFile(), drivesIni);
        testsupport::writeFile(paths.settingsFile(),
                               std::string("[Misc]\nUseASPIManager=1\nASPIManagerPath=") + SONATRIX_ASPI_LIBRARY
                                   + "\n");
        settings = app::loadSettings(paths);
        settings.normalize = normalize;
        ASSERT_EQ(app::chooseStartRecorder(paths, settings, false).wroteConfig, drivesIni.empty());
        start();
    }

    void start()
    {
        window = std::make_unique<MainWindow>(settings, paths, texts, prompter);
        window->show();
    }

    void addWaveFiles(int count, std::uint32_t seconds)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const auto file = paths.configDir.parent_path() / ("track" + std::to_string(i + 1) + ".wav");
            testsupport::writeWaveFile(file, {44100, 2, 16, seconds * 44100});
            files << QString::fromStdString(file.string());
        }
        window->addFiles(files);
        ASSERT_TRUE(waitFor([&] { return window->trackList().rowCount() == static_cast<std::size_t>(count); }));
    }

    // Runs "Burn Now!": the dialog's settings page gets the simulation
    // choice, OK starts the burn, and the dialog is closed once the burn has
    // ended (or cancelled at the deadline). Empty when no dialog opened.
    // atSettingsPage runs once the dialog shows its settings page; onEnded
    // sees the dialog on its ended page once that page has been laid out.
    std::optional<BurnOutcome> burnNow(bool simulate, const std::function<void()>& atSettingsPage = {},
                                       const std::function<void(BurnDialog&)>& onEnded = {})
    {
        std::optional<BurnOutcome> outcome;
        bool started = false;
        QElapsedTimer clock;
        clock.start();
        uitest::whileModal<BurnDialog>([&] { window->action(Command::BurnNow)->trigger(); }, [&](BurnDialog& dialog) {
            burn::BurnSession& session = dialog.session();
            if (!started) {
                started = true;
                if (atSettingsPage)
                    atSettingsPage();
                session.setSimulate(simulate);
                dialog.pressAction();
                return;
            }
            if (session.ended() && !outcome) {
                outcome = BurnOutcome{session.state(), session.view().statusText, session.view().errorText};
                return; // the next tick sees the page laid out
            }
            if (outcome && onEnded)
                onEnded(dialog);
            if (outcome || clock.elapsed() > kDeadlineMs)
                dialog.pressCancel();
        });
        return outcome;
    }

    // Runs Preference ▸ Options...: `edit` changes the open sheet and presses
    // OK; a sheet still open afterwards is cancelled. True when OK closed it.
    bool runOptions(const std::function<void(OptionsDialog&)>& edit)
    {
        bool accepted = false;
        bool edited = false;
        uitest::whileModal<OptionsDialog>([&] { window->action(Command::Options)->trigger(); },
                                          [&](OptionsDialog& dialog) {
                                              if (!edited) {
                                                  edited = true;
                                                  edit(dialog);
                                                  dialog.accept();
                                                  accepted = dialog.result() == QDialog::Accepted && !dialog.isVisible();
                                              }
                                              if (dialog.isVisible())
                                                  dialog.reject();
                                          });
        return accepted;
    }

    std::vector<std::filesystem::path> images(const char* extension) const
    {
        std::vector<std::filesystem::path> found;
        const auto folder = paths.configDir / "images";
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == extension)
                    found.push_back(entry.path());
        return found;
    }

    testsupport::TempDir dir;
    app::AppPaths paths;
    app::Settings settings;
    base::TextLookup texts;
    ReplaceablePrompter prompter;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowRecorderTest, StartsOnTheVirtualRecorderWithItsStatusAndTrayCommands)
{
    // A recorder with a tray (the image recorder hands out a blank at once).
    startOnVirtualRecorder(0, "[Recorder]\nmedium = cd-r\nstate = no\n");
    EXPECT_EQ(window->deviceText().toStdString(), texts.format(176, "SONATRIX", "VIRTUAL CD-RW   "));
    ASSERT_NE(window->recorder().driver(), nullptr);
    for (Command c : {Command::EjectCd, Command::CloseTray, Command::EraseCdRw})
        EXPECT_TRUE(window->action(c)->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(paths.deviceFile()));

    // The tray opens and closes without a message (a unit attention
    // pending from the start counts as ready once).
    window->action(Command::EjectCd)->trigger();
    EXPECT_TRUE(waitFor([&] { return window->recorder().driver()->TestUnitReady() == driver::kUnitNotReady; },
                        10000));
    window->action(Command::CloseTray)->trigger();
    EXPECT_TRUE(waitFor([&] { return window->recorder().driver()->TestUnitReady() == driver::kUnitReady; },
                        10000));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(MainWindowRecorderTest, WithoutARecorderTheCommandsSayNoWriterWasFound)
{
    // The ASPI manager finds no drive: its own message, then no writer.
    testsupport::writeFile(paths.virtualDriveFile(), "; no drives\n");
    testsupport::writeFile(paths.settingsFile(),
                           std::string("[Misc]\nUseASPIManager=1\nASPIManagerPath=") + SONATRIX_ASPI_LIBRARY + "\n");
    settings = app::loadSettings(paths);
    prompter.script({}, base::Answer::Ok);
    start();
    EXPECT_EQ(window->deviceText().toStdString(), texts.text(177));
    EXPECT_FALSE(window->action(Command::EjectCd)->isEnabled());
    EXPECT_FALSE(window->action(Command::CloseTray)->isEnabled());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, texts.text(142));

    // A command that runs anyway: 136 for the tray and erase, 178 for a burn.
    addWaveFiles(1, 4);
    window->ejectCd();
    window->closeTray();
    window->action(Command::EraseCdRw)->trigger();
    EXPECT_FALSE(burnNow(false).has_value());
    const auto asked = prompter.asked();
    ASSERT_EQ(asked.size(), 5u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(asked[i].text, texts.text(136));
    EXPECT_EQ(asked[4].text, texts.text(178));
}

TEST_F(MainWindowRecorderTest, BurnNowBurnsTheLayoutToTheImageRecorder)
{
    struct Case {
        bool simulate;
        int normalize;
        int statusId;
        std::size_t images;
    };
    for (const Case c : {Case{true, 0, 173, 0}, Case{false, 1, 172, 1}}) {
        SCOPED_TRACE(c.simulate ? "simulation" : "write");
        window.reset();
        useFolder(dir / (c.simulate ? "simulation" : "write"));
        startOnVirtualRecorder(c.normalize);
        addWaveFiles(2, 4);

        const std::optional<BurnOutcome> outcome = burnNow(c.simulate);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->state, burn::BurnState::Succeeded);
        EXPECT_EQ(outcome->statusText, texts.text(c.statusId));
        EXPECT_EQ(images(".bin").size(), c.images);
        EXPECT_EQ(images(".cue").size(), c.images);
        // The dialog's choice stays in the settings; the scan's peaks went
        // back into the rows.
        EXPECT_EQ(settings.simulate, c.simulate ? 1 : 0);
        if (c.normalize) {
            EXPECT_TRUE(window->trackList().item(0).peakKnown);
        }
        window->close();
        window.reset();
    }
}

// A burn's start closes the mini player (message 1251).
// The player plays on while the burn dialog asks; the burn's start closes it.
TEST_F(MainWindowRecorderTest, BurnNowClosesThePlayer)
{
    startOnVirtualRecorder();
    addWaveFiles(1, 3);
    window->player().setOutputFactory(
        [] { return std::make_unique<player::NullWaveOut>(player::NullWaveOut::Pace::RealTime); });
    window->trackList().select(0);
    window->action(Command::Play)->trigger();
    ASSERT_NE(window->player().window(), nullptr);
    EXPECT_TRUE(window->player().window()->controller().view().playing);

    bool playingAtSettingsPage = false;
    const std::optional<BurnOutcome> outcome = burnNow(true, [&] {
        playingAtSettingsPage = window->player().window() && window->player().window()->controller().view().playing;
    });
    EXPECT_TRUE(playingAtSettingsPage);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->state, burn::BurnState::Succeeded);
    ASSERT_TRUE(waitFor([&] { return window->player().window() == nullptr; }));
}

TEST_F(MainWindowRecorderTest, AWriteErrorEndsOnTheErrorPageWithTheSenseLineInTheLogAndEjects)
{
    startOnVirtualRecorder(0, "[Recorder]\nmedium = cd-r\nstate = no\nwrite_error_lba = 100\n");
    addWaveFiles(2, 4);

    const std::optional<BurnOutcome> outcome = burnNow(false);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->state, burn::BurnState::Failed);
    EXPECT_FALSE(outcome->errorText.empty());
    EXPECT_TRUE(waitFor([&] {
        const QString log = window->logWindow()->plainText();
        return log.contains("sense key = 03,sense code = 0c") && log.contains(QString::fromStdString(outcome->errorText));
    })) << window->logWindow()->plainText().toStdString();
    // The tray opens after the failed write.
    ASSERT_TRUE(window->recorder().ejector().waitFinished(std::chrono::milliseconds(kDeadlineMs)));
    EXPECT_EQ(window->recorder().driver()->TestUnitReady(), driver::kUnitNotReady);
}

// "Verify after burning" on the settings page: the disc is read back and the
// success page says how it compared; the box is kept for the next burn and
// cannot be ticked for a simulation.
TEST_F(MainWindowRecorderTest, VerifyAfterBurningShowsTheOutcomeOnTheSuccessPage)
{
    startOnVirtualRecorder(0, "[Recorder]\nmedium = cd-r\nstate = no\n");
    addWaveFiles(2, 4);

    bool started = false;
    bool simulateOffersVerify = true;
    QString successPage;
    QElapsedTimer clock;
    clock.start();
    uitest::whileModal<BurnDialog>([&] { window->action(Command::BurnNow)->trigger(); }, [&](BurnDialog& dialog) {
        auto* verify = dialog.findChild<QCheckBox*>("verify");
        if (!started) {
            started = true;
            EXPECT_EQ(verify->text(), "Verify after burning");
            dialog.session().setSimulate(true);
            simulateOffersVerify = verify->isEnabled();
            dialog.session().setSimulate(false);
            verify->click();
            dialog.pressAction();
            return;
        }
        if (dialog.session().ended() && successPage.isEmpty()) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->isVisible())
                    successPage += label->text() + "\n";
        }
        if (!successPage.isEmpty() || clock.elapsed() > kDeadlineMs)
            dialog.pressCancel();
    });
    EXPECT_FALSE(simulateOffersVerify);
    EXPECT_TRUE(successPage.contains("The audio CD is burned successfully!")) << successPage.toStdString();
    EXPECT_TRUE(successPage.contains("Verified: 2 tracks identical to their sources (offset +0 samples)"))
        << successPage.toStdString();
    // The log window hears it through the GUI thread's queue.
    EXPECT_TRUE(waitFor([&] { return window->logWindow()->plainText().contains("Verified: 2 tracks identical"); }))
        << window->logWindow()->plainText().toStdString();
    EXPECT_EQ(settings.verify, 1);
}

TEST_F(MainWindowRecorderTest, WhileTheTrayIsStillBeingEjectedCommandsWaitAndClosingAsks)
{
    startOnVirtualRecorder();
    addWaveFiles(1, 4);
    // An eject that waits for the write thread to let go of the driver.
    auto driverFree = std::make_shared<base::ManualResetEvent>();
    window->recorder().ejector().start(*window->recorder().driver(), driverFree);
    ASSERT_TRUE(window->recorder().ejectPending());

    // The recorder's commands leave the driver to the eject thread.
    prompter.script({base::Answer::Ok, base::Answer::Ok, base::Answer::Ok, base::Answer::No, base::Answer::Yes},
                    base::Answer::Ok);
    window->ejectCd();
    window->eraseCdRw();
    EXPECT_FALSE(burnNow(false).has_value());

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->recorder().ejectPending());
    const auto asked = prompter.asked();
    ASSERT_EQ(asked.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(asked[i].text, texts.text(3700));
    EXPECT_EQ(asked[3].text, texts.text(161));
    EXPECT_EQ(asked[3].buttons, base::Buttons::YesNo);
    EXPECT_EQ(asked[4].text, texts.text(161));
}

// OK on the options sheet: a new reader type is stored without touching the
// recorder driver; a new driver choice rebuilds it; both reach the settings file.
TEST_F(MainWindowRecorderTest, OptionsRebuildTheDriverOnlyWhenRecorderOrDriverChanged)
{
    startOnVirtualRecorder();
    EXPECT_EQ(window->action(Command::Options)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    const driver::CDRDriver* before = window->recorder().driver();
    ASSERT_NE(before, nullptr);

    ASSERT_TRUE(runOptions([](OptionsDialog& sheet) {
        sheet.findChild<QComboBox*>("CDRomType")->setCurrentIndex(9);
        sheet.findChild<QCheckBox*>("BurnProof")->setChecked(true);
        EXPECT_EQ(sheet.findChild<QLineEdit*>("ReadCacheKB")->text().toStdString(), "4096");
        sheet.findChild<QLineEdit*>("ReadOffset")->setText(" +48 ");
        sheet.findChild<QLineEdit*>("ReadCacheKB")->setText("8192");
        sheet.findChild<QCheckBox*>("UseC2")->setChecked(true);
    }));
    EXPECT_EQ(window->recorder().driver(), before) << "a reader type needs no new driver";
    EXPECT_EQ(settings.cdRomType, 9);
    EXPECT_EQ(settings.burnProof, 1);
    EXPECT_EQ(settings.readOffset, 48);
    EXPECT_EQ(settings.readCacheKB, 8192);
    EXPECT_EQ(settings.useC2, 1);

    ASSERT_TRUE(runOptions([](OptionsDialog& sheet) { sheet.findChild<QComboBox*>("driver")->setCurrentIndex(2); }));
    ASSERT_NE(window->recorder().driver(), nullptr);
    EXPECT_NE(window->recorder().driver(), before);
    EXPECT_EQ(window->recorder().driver()->name(), "RAW");
    const app::Settings saved = app::loadSettings(paths);
    EXPECT_EQ(saved.driver, 2);
    EXPECT_EQ(saved.cdRomType, 9);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(MainWindowRecorderTest, OptionsRefuseANewDriverWhileTheTrayIsStillBeingEjected)
{
    startOnVirtualRecorder();
    const driver::CDRDriver* before = window->recorder().driver();
    auto driverFree = std::make_shared<base::ManualResetEvent>();
    window->recorder().ejector().start(*window->recorder().driver(), driverFree);
    prompter.script({}, base::Answer::Ok);

    EXPECT_FALSE(runOptions([](OptionsDialog& sheet) { sheet.findChild<QComboBox*>("driver")->setCurrentIndex(2); }));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, texts.text(165));
    EXPECT_EQ(window->recorder().driver(), before);
    EXPECT_EQ(settings.driver, 0);

    // Other options may change meanwhile.
    EXPECT_TRUE(runOptions([](OptionsDialog& sheet) { sheet.findChild<QComboBox*>("CDRomType")->setCurrentIndex(1); }));
    EXPECT_EQ(settings.cdRomType, 1);
    driverFree->set();
    ASSERT_TRUE(window->recorder().ejector().waitFinished(std::chrono::milliseconds(kDeadlineMs)));
}

// A number outside its limits is refused next to its field and never stored.
TEST_F(MainWindowRecorderTest, OptionsRefuseValuesOutsideTheirLimits)
{
    startOnVirtualRecorder();
    struct Case {
        const char* key;
        const char* value;
        const char* refusal;
    };
    const Case cases[] = {
        {"normalizeRatio", "150", "Enter a whole number from 1 to 100."},
        {"minRatio", "ninety", "Enter a whole number from 1 to 100."},
        {"ProxyPort", "0", "Enter a whole number from 1 to 65535."},
        {"MP3DecoderWatchDog", "1000", "Enter a whole number of at least 409600."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QString shown;
        EXPECT_FALSE(runOptions([&](OptionsDialog& sheet) {
            sheet.findChild<QLineEdit*>(c.key)->setText(c.value);
            sheet.findChild<QLineEdit*>("Server")->setText("cddb.example.org");
            sheet.accept();
            shown = sheet.refusal(c.key);
        }));
        EXPECT_EQ(shown.toStdString(), c.refusal);
        EXPECT_EQ(settings.cddbServer, app::kDefaultCddbServer) << "nothing is stored";
    }
    EXPECT_EQ(app::loadSettings(paths).normalizeRatio, 97);

    ASSERT_TRUE(runOptions([](OptionsDialog& sheet) {
        sheet.findChild<QLineEdit*>("normalizeRatio")->setText(" 90 ");
        sheet.findChild<QLineEdit*>("MP3DecoderWatchDog")->setText("409600");
    }));
    EXPECT_EQ(settings.normalizeRatio, 90);
    EXPECT_TRUE(prompter.asked().empty());
}

// The image recorder says so in the status bar, and after a real write the
// log names the image it wrote.
TEST_F(MainWindowRecorderTest, AWriteToTheImageRecorderNamesTheImage)
{
    startOnVirtualRecorder();
    ASSERT_TRUE(window->imageRecorder().has_value());
    EXPECT_TRUE(window->deviceText().contains("(writes disc images to " + QString::fromStdString(
                                                   (paths.configDir / "images").string())))
        << window->deviceText().toStdString();
    addWaveFiles(1, 4);

    // The success page shows every line of its text and only its Close button.
    bool pageSeen = false;
    const std::optional<BurnOutcome> outcome = burnNow(false, {}, [&](BurnDialog& dialog) {
        pageSeen = true;
        const QLabel* summary = dialog.successSummary();
        EXPECT_TRUE(summary->isVisible());
        EXPECT_TRUE(summary->text().contains("The disc image is ")) << summary->text().toStdString();
        EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
        EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
        EXPECT_FALSE(dialog.actionButton()->isVisible());
    });
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->state, burn::BurnState::Succeeded);
    EXPECT_TRUE(pageSeen);
    ASSERT_EQ(images(".cue").size(), 1u);
    EXPECT_TRUE(window->logWindow()->plainText().contains(
        "The disc image is " + QString::fromStdString(images(".cue").front().string())))
        << window->logWindow()->plainText().toStdString();
}

// A reader whose drive reads 48 samples early, holding a three-track disc
// (blocks 0, 300 and 600, lead-out 1000), before the image recorder.
std::string readerDisc(const std::filesystem::path& folder)
{
    std::vector<std::uint8_t> audio(1000 * 2352);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<std::uint8_t>(i / 2352 * 11 + i * 3);
    testsupport::writeFile(folder / "disc.bin", std::string(audio.begin(), audio.end()));
    testsupport::writeFile(folder / "disc.cue", "FILE \"disc.bin\" BINARY\n"
                                                "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"
                                                "  TRACK 03 AUDIO\n    INDEX 01 00:08:00\n");
    return "[CD Reader]\nwriter = no\nmedium = image\nimage = " + (folder / "disc.cue").string()
        + "\nstate = no\nread_offset = 48\n\n[Image Recorder]\nmedium = cd-r\nimage_recorder = yes\n";
}

// The disc's AccurateRip record: each track with confidence 7 and the v1
// checksum of its true audio.
std::string readerDiscRecord(const std::filesystem::path& folder)
{
    const std::string bin = testsupport::readFile(folder / "disc.bin");
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>(v >> (8 * b));
    };
    std::string record(1, '\3');
    put32(record, 1900);       // 0 + 300 + 600 + 1,000
    put32(record, 6401);       // 1 + 300 × 2 + 600 × 3 + 1,000 × 4
    put32(record, 0x09000d03); // the CDDB disc id
    const std::size_t starts[] = {0, 300, 600, 1000};
    const cdimport::TrackPlace places[] = {cdimport::TrackPlace::First, cdimport::TrackPlace::Middle,
                                           cdimport::TrackPlace::Last};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<std::uint8_t> track(bin.begin() + static_cast<std::ptrdiff_t>(starts[i] * 2352),
                                              bin.begin() + static_cast<std::ptrdiff_t>(starts[i + 1] * 2352));
        record += '\7';
        put32(record, importtest::plainChecksums(track, places[i]).v1);
        put32(record, 0);
    }
    return record;
}

// "Find the read offset" on the CD Reader page reads the disc of the reader
// chosen there; the offset found goes into the field when the user agrees,
// and OK stores it. A disc the database lacks says so and changes nothing.
TEST_F(MainWindowRecorderTest, TheReaderPageFindsTheReadOffsetAndOkStoresIt)
{
    testsupport::LoopbackHttpServer server;
    startOnVirtualRecorder(0, readerDisc(dir.path()));
    settings.accurateRipServer = "http://" + server.hostAndPort() + "/ar";
    settings.cdReader = 0;
    const struct {
        const char* what;
        testsupport::HttpAnswer answer;
        std::string said;
        std::string field;
    } cases[] = {
        {"not in the database", testsupport::HttpAnswer::raw("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"),
         texts.text(cdimport::kTextOffsetNotInDatabase), "0"},
        {"in the database", testsupport::HttpAnswer::ok(readerDiscRecord(dir.path())),
         "Drive read offset: +48 samples (3 of 3 tracks agree, confidence 21).", "48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.addAnswer(c.answer);
        prompter.script({base::Answer::Yes}, base::Answer::No);
        std::string said;
        std::string field;
        bool pressed = false;
        QElapsedTimer clock;
        clock.start();
        uitest::whileModal<OptionsDialog>([&] { window->action(Command::Options)->trigger(); }, [&](OptionsDialog& sheet) {
            auto* button = sheet.findChild<QPushButton*>("FindReadOffset");
            if (!pressed) {
                pressed = true;
                EXPECT_TRUE(button->isEnabled());
                EXPECT_EQ(button->text().toStdString(), "Find the read offset with AccurateRip");
                button->click();
                // The sheet stays usable while the worker reads.
                EXPECT_EQ(button->text().toStdString(), "Stop");
                EXPECT_FALSE(sheet.findChild<QWidget*>("ReadOffsetProgress")->isHidden());
                return;
            }
            if (button->text() == "Stop" && clock.elapsed() < kDeadlineMs)
                return;
            EXPECT_TRUE(sheet.findChild<QWidget*>("ReadOffsetProgress")->isHidden());
            said = sheet.findChild<QLabel*>("ReadOffsetStatus")->text().toStdString();
            field = sheet.findChild<QLineEdit*>("ReadOffset")->text().toStdString();
            sheet.accept();
            if (sheet.isVisible())
                sheet.reject();
        });
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(std::to_string(settings.readOffset), c.field);
    }
    ASSERT_EQ(prompter.asked().size(), 1u) << "only a found offset is offered";
    EXPECT_EQ(prompter.asked()[0].text, texts.format(cdimport::kTextStoreOffset, 48));
    EXPECT_EQ(app::loadSettings(paths).readOffset, 48);
}

// Stop ends a search that waits for the database and leaves the sheet open;
// closing the sheet ends a search too.
TEST_F(MainWindowRecorderTest, StopOrClosingTheSheetEndsAnOffsetSearch)
{
    startOnVirtualRecorder(0, readerDisc(dir.path()));
    settings.cdReader = 0;
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Stop" : "closed");
        testsupport::LoopbackHttpServer server; // holds its one answer until released
        server.addAnswer(testsupport::HttpAnswer().hold());
        settings.accurateRipServer = "http://" + server.hostAndPort() + "/ar";
        bool pressed = false;
        bool stopped = false;
        QElapsedTimer clock;
        clock.start();
        uitest::whileModal<OptionsDialog>([&] { window->action(Command::Options)->trigger(); },
                                          [&](OptionsDialog& sheet) {
                                              auto* button = sheet.findChild<QPushButton*>("FindReadOffset");
                                              if (!pressed) {
                                                  pressed = true;
                                                  button->click();
                                                  EXPECT_TRUE(server.waitForRequests(1, std::chrono::seconds(30)));
                                                  if (stop)
                                                      button->click();
                                                  else
                                                      sheet.reject();
                                                  return;
                                              }
                                              if (button->text() == "Stop" && clock.elapsed() < kDeadlineMs)
                                                  return;
                                              stopped = sheet.findChild<QWidget*>("ReadOffsetProgress")->isHidden();
                                              sheet.reject();
                                          });
        EXPECT_EQ(stopped, stop);
        EXPECT_TRUE(waitFor([&] { return !window->options().offsetSearch().running; }));
        server.release();
    }
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(settings.readOffset, 0);
}

} // namespace
} // namespace ui
