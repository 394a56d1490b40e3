#ifdef SONATRIX_E2E_WITH_UI

// The "Import Audio CD Tracks" and "Extracting Audio Track" windows over a
// virtual reader: the rows, the status line, the secure mode, an extraction
// run from the window, the medium poll and the settings kept afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyle>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/manual_reset_event.h"
#include "base/prompter.h"
#include "base/scsi_exchange.h"
#include "base/recording_notifier.h"
#include "driver_write_harness.h"
#include "layout/layout_messages.h"
#include "support/loopback_http_server.h"
#include "support/scsi_target_port.h"
#include "support/temp_dir.h"
#include "ui/import_dialog.h"

namespace {

namespace fs = std::filesystem;

char appName[] = "test_e2e";
char* appArgv[] = {appName, nullptr};
int appArgc = 1;

class NoChoice final : public cdimport::MatchChooser {
public:
    std::optional<std::size_t> choose(const cdimport::MatchChoice&) override { return std::nullopt; }
};

// Runs the event loop until the dialog's drive job and its worker have ended.
bool settle(ui::ImportDialog& dialog)
{
    QElapsedTimer clock;
    clock.start();
    while (dialog.controller().driveBusy() || dialog.controller().workersRunning()) {
        if (clock.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A stand-in between the transport and the virtual reader that holds every
// command of one operation code until the test lets it go, as a disc that
// spins up or a wedged drive does.
class HeldReader final : public base::ScsiTarget {
public:
    HeldReader(base::ScsiTarget& inner, std::uint8_t heldOpcode) : inner_(inner), heldOpcode_(heldOpcode) {}
    base::ScsiResult execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                             std::span<std::uint8_t> buffer) override
    {
        if (!cdb.empty() && cdb[0] == heldOpcode_) {
            reached.set();
            released.wait(std::chrono::minutes(1));
        }
        return inner_.execute(cdb, direction, buffer);
    }
    base::ManualResetEvent reached;
    base::ManualResetEvent released;

private:
    base::ScsiTarget& inner_;
    std::uint8_t heldOpcode_;
};

TEST(ImportDialog, ShowsTheDiscExtractsTheCheckedTracksAndKeepsTheChoices)
{
    QApplication app(appArgc, appArgv);
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
    testsupport::writeFile(dir / "disc.bin", std::string(300 * 2352, '\x11'));
    vdrive::VirtualDriveConfig config;
    config.name = "Reader";
    config.writer = false;
    config.persistState = false;
    config.imageFolder = dir / "images";
    config.medium.kind = vdrive::MediumKind::PressedDisc;
    config.medium.image = dir / "disc.cue";
    vdrive::VirtualDrive reader(config);

    app::AppPaths paths;
    paths.configDir = dir.path();
    app::Settings settings;
    settings.tempDir = (dir / "temp").string() + "//";
    testsupport::LoopbackHttpServer server; // the AccurateRip stand-in
    settings.accurateRipServer = "http://" + server.hostAndPort() + "/accuraterip";
    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    NoChoice chooser;
    base::RecordingNotifier mainWindow, log;
    cdimport::RequestSpacing spacing(std::make_shared<testsupport::VirtualPacer>());
    ui::ImportDialog::Context context{settings, paths, texts, spacing, &mainWindow, &log};
    context.makeTransport = [&](int, base::Prompter&) {
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/sr0", reader);
        return std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    };
    context.prompter = &prompter;
    context.chooser = &chooser;
    {
        ui::ImportDialog dialog(context);
        ASSERT_TRUE(settle(dialog));
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Import Audio CD Tracks");
        EXPECT_EQ(dialog.deviceBox()->count(), 1);
        QTreeWidget* list = dialog.trackList();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "02");
        // The "#" column is wide enough for its check box and two digits (no "…").
        const QStyle* style = list->style();
        EXPECT_GE(list->header()->sectionSize(0),
                  style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing)
                      + list->fontMetrics().horizontalAdvance(QStringLiteral("99"))
                      + 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin));
        EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "Track 02");
        EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), "00:02");
        EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Title");
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "No tracks selected.");
        EXPECT_TRUE(dialog.mediumTimer()->isActive());
        EXPECT_EQ(dialog.mediumTimer()->interval(), 2000);

        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "Total 1 tracks selected, Length: 00:02");
        dialog.secureBox()->setChecked(true);
        EXPECT_TRUE(dialog.controller().settings().secure);
        EXPECT_EQ(dialog.accurateRipBox()->text().toStdString(), "Verify the tracks with the AccurateRip database");
        dialog.accurateRipBox()->setChecked(true);
        dialog.flacBox()->setChecked(true);
        server.addAnswer(testsupport::HttpAnswer::raw("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"));

        dialog.open();
        dialog.button(ui::ImportDialog::Button::Extract)->click(); // runs "Extracting Audio Track" to its end
        ASSERT_TRUE(settle(dialog));
        EXPECT_TRUE(prompter.asked().empty());
        const auto files = mainWindow.messagesWithId(layout::kMsgQueueExtractedFile);
        ASSERT_EQ(files.size(), 1u);
        const fs::path flac = dir / "temp" / "DISC#600" / "Track 02.flac";
        ASSERT_TRUE(fs::exists(flac));
        EXPECT_TRUE(fs::exists(dir / "temp" / "DISC#600" / "DISC#600.log"));
        EXPECT_TRUE(fs::exists(dir / "temp" / "DISC#600" / "DISC#600.cue"));
        std::vector<std::string> lines;
        for (const auto& m : log.messages())
            lines.push_back(m.text);
        ASSERT_GE(lines.size(), 1u);
        EXPECT_NE(lines[0].find("CRC32"), std::string::npos);
        EXPECT_NE(lines[0].find("runs read again"), std::string::npos); // secure
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Track 02: not in database"), lines.end());

        reader.removeMedium();
        dialog.controller().pollMedium(); // what the timer does every two seconds
        ASSERT_TRUE(settle(dialog));
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "No Audio CD Found.");
        dialog.button(ui::ImportDialog::Button::Close)->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    // The choices live on in the settings.
    EXPECT_EQ(settings.secureRip, 1);
    EXPECT_EQ(settings.extractFormat, "flac");
    EXPECT_EQ(settings.tempDir, (dir / "temp").string() + "/");
}

// A drive command that takes long (a disc spinning up, a wedged drive) runs
// on the dialog's worker: the window keeps handling events, says it is
// reading the disc, and shows the disc once the command returns.
TEST(ImportDialog, ADriveCommandHeldByTheDriveNeverFreezesTheWindow)
{
    QApplication app(appArgc, appArgv);
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
    testsupport::writeFile(dir / "disc.bin", std::string(300 * 2352, '\x11'));
    vdrive::VirtualDriveConfig config;
    config.name = "Reader";
    config.writer = false;
    config.persistState = false;
    config.imageFolder = dir / "images";
    config.medium.kind = vdrive::MediumKind::PressedDisc;
    config.medium.image = dir / "disc.cue";
    vdrive::VirtualDrive reader(config);
    HeldReader held(reader, 0x43); // READ TOC

    app::AppPaths paths;
    paths.configDir = dir.path();
    app::Settings settings;
    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    NoChoice chooser;
    base::RecordingNotifier mainWindow, log;
    cdimport::RequestSpacing spacing(std::make_shared<testsupport::VirtualPacer>());
    ui::ImportDialog::Context context{settings, paths, texts, spacing, &mainWindow, &log};
    context.makeTransport = [&](int, base::Prompter&) {
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/sr0", held);
        return std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    };
    context.prompter = &prompter;
    context.chooser = &chooser;
    {
        ui::ImportDialog dialog(context);
        dialog.show();
        ASSERT_TRUE(held.reached.wait(std::chrono::seconds(20)));

        // The drive holds READ TOC; the window's timers and paint events still run.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QElapsedTimer clock;
        clock.start();
        while (ticks < 10 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GE(ticks, 10);
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "Reading the disc\u2026");
        EXPECT_FALSE(dialog.button(ui::ImportDialog::Button::Reload)->isEnabled());
        EXPECT_FALSE(dialog.button(ui::ImportDialog::Button::Extract)->isEnabled());
        EXPECT_TRUE(dialog.button(ui::ImportDialog::Button::Close)->isEnabled());
        EXPECT_EQ(dialog.cursor().shape(), Qt::BusyCursor);
        dialog.controller().pollMedium(); // the timer's poll waits for the running command
        EXPECT_TRUE(dialog.controller().driveBusy());

        held.released.set();
        ASSERT_TRUE(settle(dialog));
        EXPECT_EQ(dialog.trackList()->topLevelItemCount(), 2);
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "No tracks selected.");
        EXPECT_TRUE(dialog.button(ui::ImportDialog::Button::Reload)->isEnabled());
        EXPECT_NE(dialog.cursor().shape(), Qt::BusyCursor);

        // Load CD tracks again: held once more, and Close while it is held
        // closes the window as soon as the drive answers.
        held.reached.reset();
        held.released.reset();
        dialog.button(ui::ImportDialog::Button::Reload)->click();
        ASSERT_TRUE(held.reached.wait(std::chrono::seconds(20)));
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "Reading the disc\u2026");
        dialog.button(ui::ImportDialog::Button::Close)->click();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(dialog.isVisible()); // closing waits for the drive, without blocking the window
        held.released.set();
        ASSERT_TRUE(settle(dialog));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(prompter.asked().empty());
}

} // namespace

#endif
