#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/choice_lists.h"
#include "device/import_drive.h"
#include "device/pass_through_transport.h"
#include "device/recorder_setup.h"
#include "support/scsi_target_port.h"
#include "device/standin_drive.h"
#include "support/temp_dir.h"

namespace {

using devicetest::StandInDrive;

class RecordingDriverHost final : public device::DriverHost {
public:
    bool makeDriver(const device::DriverChoice& choice, device::ScsiTransport& transport) override
    {
        made.push_back(choice);
        products.push_back(transport.currentEntry()->product);
        return !refuse;
    }
    void destroyDriver() override { ++destroyed; }

    std::vector<device::DriverChoice> made;
    std::vector<std::string> products;
    int destroyed = 0;
    bool refuse = false;
};

class RecorderSetupTest : public testing::Test {
protected:
    RecorderSetupTest()
        : reader("TOSHIBA ", "DVD-ROM SD-M1712", "1004", false),
          first("PLEXTOR ", "CD-R   PX-W1610A", "1.0 ", true),
          second("LITE-ON ", "LTR-24102B", "5S54", true)
    {
    }

    // Pass-through transports over the stand-in drives; "UseASPIManager"
    // values asked for are recorded.
    device::TransportMaker maker()
    {
        return [this](int useAspi) -> std::unique_ptr<device::ScsiTransport> {
            askedTransports.push_back(useAspi);
            if (!canMakeTransport)
                return nullptr;
            auto port = std::make_unique<testsupport::ScsiTargetPort>();
            for (std::size_t i = 0; i < drives.size(); ++i)
                port->addDrive("/dev/sr" + std::to_string(i), *drives[i], {1, 0, static_cast<int>(i), 0});
            return std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
        };
    }

    device::RecorderSetup setup()
    {
        return device::RecorderSetup({maker(), host, prompter, texts, dir / "device.txt"});
    }

    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const auto& q : prompter.asked())
            out.push_back(q.text);
        return out;
    }

    StandInDrive reader;
    StandInDrive first;
    StandInDrive second;
    std::vector<base::ScsiTarget*> drives{&reader, &first, &second};
    std::vector<int> askedTransports;
    bool canMakeTransport = true;
    RecordingDriverHost host;
    base::ScriptedPrompter prompter{{}, base::Answer::Ok};
    base::TextLookup texts;
    testsupport::TempDir dir;
};

TEST_F(RecorderSetupTest, RecorderBeyondTheWritersSelectsTheFirstAndDeviceTxtRecordsIt)
{
    auto recorder = setup();
    device::RecorderSettings settings{3, 0, 0};
    ASSERT_EQ(recorder.setUp(settings), 1);
    EXPECT_EQ(settings.recorder, 0);
    EXPECT_EQ(askedTransports, std::vector<int>{0});
    EXPECT_EQ(recorder.recorderList(),
              (std::vector<std::string>{"PLEXTOR CD-R   PX-W1610A (1:1:0)", "LITE-ON LTR-24102B      (1:2:0)"}));
    EXPECT_EQ(recorder.statusText(), "Device: PLEXTOR   CD-R   PX-W1610A");
    ASSERT_EQ(host.made.size(), 1u);
    EXPECT_TRUE(host.made[0].cdTextCapable);
    EXPECT_EQ(host.products[0], "CD-R   PX-W1610A");
    EXPECT_EQ(testsupport::readFile(dir / "device.txt"),
              "[Device 1]\nVendor=PLEXTOR \nProduct=CD-R   PX-W1610A\nRevision=1.0 \n"
              "[Device 2]\nVendor=LITE-ON \nProduct=LTR-24102B      \nRevision=5S54\n"
              "[Current]\nDevice=1\nDriver=1\n"
              "[Version]\nMisc=" + texts.text(266) + "\n");
}

TEST_F(RecorderSetupTest, SectionsOfVanishedWritersAndOtherEntriesStay)
{
    testsupport::writeFile(dir / "device.txt",
                           "[Language]\nLangID=0409\n[Device 3]\nVendor=OLD\nProduct=GONE\nRevision=1\n");
    auto recorder = setup();
    device::RecorderSettings settings{1, 2, 0};
    ASSERT_EQ(recorder.setUp(settings), 1);
    base::IniProfile file(dir / "device.txt");
    EXPECT_EQ(file.readString("Language", "LangID"), "0409");
    EXPECT_EQ(file.readString("Device 3", "Product"), "GONE");
    EXPECT_EQ(file.readString("Device 2", "Product"), "LTR-24102B");
    EXPECT_EQ(file.readInt("Current", "Device", 0), 2);
    EXPECT_EQ(file.readInt("Current", "Driver", 0), 3);
    EXPECT_EQ(host.made[0].kind, device::DriverKind::Raw);
}

TEST_F(RecorderSetupTest, DriverOutsideTheChoicesIsAutoDetect)
{
    auto recorder = setup();
    device::RecorderSettings settings{1, 7, 0};
    ASSERT_EQ(recorder.setUp(settings), 1);
    EXPECT_EQ(settings.driver, 0);
    ASSERT_TRUE(recorder.driverChoice());
    EXPECT_TRUE(recorder.driverChoice()->autoDetected);
    EXPECT_EQ(recorder.driverChoice()->tableAnswer, device::DriveClass::SessionAtOnceCdText); // LTR-24102B
}

TEST_F(RecorderSetupTest, FailuresLeaveNoDriver)
{
    device::RecorderSettings settings{-2, 0, 0};
    {
        drives.clear(); // no optical drive: Init fails without a message of its own
        auto recorder = setup();
        EXPECT_EQ(recorder.setUp(settings), 0);
        EXPECT_EQ(settings.recorder, 0);
        EXPECT_EQ(recorder.statusText(), texts.text(177));
        EXPECT_FALSE(recorder.hasDriver());
        EXPECT_TRUE(shown().empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "device.txt"));
    }
    drives = {&first};
    canMakeTransport = false;
    {
        auto recorder = setup();
        EXPECT_EQ(recorder.setUp(settings), 0);
        EXPECT_EQ(shown(), std::vector<std::string>{texts.text(143)});
    }
    canMakeTransport = true;
    host.refuse = true;
    {
        auto recorder = setup();
        EXPECT_EQ(recorder.setUp(settings), 0);
        EXPECT_FALSE(recorder.hasDriver());
        EXPECT_EQ(shown().back(), texts.text(144));
    }
}

TEST_F(RecorderSetupTest, OptionsApply)
{
    auto recorder = setup();
    device::RecorderSettings settings{0, 0, 0};
    ASSERT_EQ(recorder.setUp(settings), 1);
    const device::RecorderSettings opened = settings;

    // A changed recorder while the tray is still being ejected: nothing happens.
    settings.recorder = 1;
    EXPECT_EQ(recorder.applyOptions(settings, opened, true), device::ApplyOutcome::KeepPageOpen);
    EXPECT_EQ(shown(), std::vector<std::string>{texts.text(165)});
    EXPECT_EQ(recorder.transport()->currentIndex(), 0);
    EXPECT_EQ(host.made.size(), 1u);

    // Without the eject: the writer is selected and gets a new driver.
    EXPECT_EQ(recorder.applyOptions(settings, opened, false), device::ApplyOutcome::Applied);
    EXPECT_EQ(recorder.transport()->currentIndex(), 1);
    EXPECT_EQ(recorder.statusText(), "Device: LITE-ON   LTR-24102B      ");
    EXPECT_EQ(host.destroyed, 1);
    ASSERT_EQ(host.products.size(), 2u);
    EXPECT_EQ(host.products[1], "LTR-24102B      ");
    EXPECT_EQ(base::IniProfile(dir / "device.txt").readInt("Current", "Device", 0), 2);
    EXPECT_EQ(askedTransports.size(), 1u);

    // Only the access method changed: a new transport, no extra driver change.
    device::RecorderSettings before = settings;
    settings.useAspiManager = 1;
    EXPECT_EQ(recorder.applyOptions(settings, before, true), device::ApplyOutcome::Applied);
    EXPECT_EQ(askedTransports, (std::vector<int>{0, 1}));
    EXPECT_EQ(host.made.size(), 3u);
    EXPECT_EQ(recorder.transport()->currentIndex(), 1);

    // A new access method that finds nothing stops the apply.
    before = settings;
    settings.useAspiManager = 0;
    drives.clear();
    EXPECT_EQ(recorder.applyOptions(settings, before, false), device::ApplyOutcome::SetUpFailed);
    EXPECT_FALSE(recorder.hasDriver());
}

TEST_F(RecorderSetupTest, ImportDriveListsEveryDevice)
{
    device::ImportDrive drive = device::setUpImportDrive(maker(), 0, 2, prompter, texts);
    ASSERT_TRUE(drive.ready);
    EXPECT_EQ(drive.deviceList.size(), 3u);
    EXPECT_EQ(drive.deviceList[0], "TOSHIBA DVD-ROM SD-M1712 (1:0:0)");
    EXPECT_EQ(drive.transport->currentEntry()->product, "LTR-24102B      ");
    EXPECT_FALSE(drive.transport->usesWriterTable());

    canMakeTransport = false;
    device::ImportDrive none = device::setUpImportDrive(maker(), 0, 0, prompter, texts);
    EXPECT_FALSE(none.transport);
    EXPECT_EQ(shown(), std::vector<std::string>{texts.text(143)});
}

TEST(ChoiceLists, ReaderTypesAndDrivers)
{
    base::TextLookup texts;
    EXPECT_EQ(device::readerTypeNames(texts),
              (std::vector<std::string>{"Generic", "Toshiba", "IBM", "NEC", "DEC", "Kodak", "Ricoh", "HP", "Philips",
                                        "Plextor", "SONY", "YAMAHA"}));
    EXPECT_EQ(device::driverChoiceNames(texts),
              (std::vector<std::string>{"Auto Detect", "SCSI-3 MMC", "SCSI-3 MMC(Raw Mode)"}));
}

} // namespace
