#ifdef SONATRIX_E2E_WITH_UI

// The "Import Audio CD Tracks" and "Extracting Audio Track" windows over a
// virtual reader: the rows, the status line, the secure mode, an extraction
// run from the window, the medium poll and the settings kept afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/prompter.h"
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
    cdimport::RequestSpacing spacing(std::make_shared<drivere2e::InstantPacer>());
    ui::ImportDialog::Context context{settings, paths, texts, spacing, &mainWindow, &log};
    context.makeTransport = [&](int) {
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/sr0", reader);
        return std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    };
    context.prompter = &prompter;
    context.chooser = &chooser;
    {
        ui::ImportDialog dialog(context);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Import Audio CD Tracks");
        EXPECT_EQ(dialog.deviceBox()->count(), 1);
        QTreeWidget* list = dialog.trackList();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "Track 02");
        EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), "00:02");
        EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Title");
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "No tracks selected.");
        EXPECT_TRUE(dialog.mediumTimer()->isActive());
        EXPECT_EQ(dialog.mediumTimer()->interval(), 2000);

        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(dialog.statusLine()->text().toStdString(), "Total 1 tracks selected, Length : 00:02: 0");
        dialog.secureBox()->setChecked(true);
        EXPECT_TRUE(dialog.controller().settings().secure);
        EXPECT_EQ(dialog.accurateRipBox()->text().toStdString(), "Verify the tracks with the AccurateRip database");
        dialog.accurateRipBox()->setChecked(true);
        dialog.flacBox()->setChecked(true);
        server.addAnswer(testsupport::HttpAnswer::raw("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"));

        dialog.open();
        dialog.button(ui::ImportDialog::Button::Extract)->click(); // runs "Extracting Audio Track" to its end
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

} // namespace

#endif
