#include <gtest/gtest.h>

#include "base/prompter.h"
#include "driver/driver_factory.h"
#include "driver/tray_commands.h"
#include "fake_recorder.h"

using namespace drivertest;

namespace {

TEST(DriverCreation, DriverSettingAndDriveTableChooseTheWriter)
{
    base::TextLookup texts;
    FakeRecorder recorder;
    struct Case {
        int setting;
        const char* product;
        const char* name;
        int cdText;
    };
    const Case cases[] = {
        {0, "CD-W54E         ", "MMC", 1},  // CD-TEXT list
        {0, "CDRW-4420", "MMC", 0},         // session-at-once list
        {0, "IDE2410", "RAW", 0},           // raw list
        {0, "UNKNOWN MODEL", "MMC", 0},     // not listed
        {1, "IDE2410", "MMC", 0},
        {2, "CD-W54E", "RAW", 0},
        {7, "IDE2410", "RAW", 0},           // out of range: Auto Detect
        {-1, "CD-W54E", "MMC", 1},
    };
    for (const auto& c : cases) {
        const driver::DriverCreation made = driver::createRecorderDriver(c.setting, c.product, &recorder, texts);
        ASSERT_TRUE(made.driver) << c.product;
        EXPECT_EQ(made.driver->name(), c.name) << c.setting << " " << c.product;
        EXPECT_EQ(made.driver->cdTextCapable, c.cdText) << c.setting << " " << c.product;
        EXPECT_EQ(made.driver->transport(), &recorder);
        EXPECT_TRUE(made.errorText.empty());
    }
}

TEST(TrayCommands, EjectAndCloseNeedADriver)
{
    base::TextLookup texts;
    base::ScriptedPrompter prompter;
    FakeRecorder recorder;
    EXPECT_FALSE(driver::trayCommandsEnabled(&recorder, nullptr));
    EXPECT_FALSE(driver::trayCommandsEnabled(nullptr, nullptr));

    EXPECT_EQ(driver::ejectCd(nullptr, texts, prompter), 0);
    EXPECT_EQ(driver::closeCd(nullptr, texts, prompter), 0);
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[0].text, "Error because the CDR/W driver can't be correctly initalized.");
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Information);
    EXPECT_TRUE(recorder.sent().empty());

    driver::CDRDriver drv(texts);
    drv.setTransport(&recorder);
    EXPECT_TRUE(driver::trayCommandsEnabled(&recorder, &drv));
    EXPECT_EQ(driver::ejectCd(&drv, texts, prompter), 1);
    EXPECT_EQ(driver::closeCd(&drv, texts, prompter), 1);
    ASSERT_EQ(recorder.sent().size(), 2u);
    EXPECT_EQ(recorder.sent()[0].cdb, (std::vector<std::uint8_t>{0x1B, 0, 0, 0, 0x02, 0}));
    EXPECT_EQ(recorder.sent()[1].cdb, (std::vector<std::uint8_t>{0x1B, 0, 0, 0, 0x03, 0}));
    EXPECT_EQ(prompter.asked().size(), 2u);
}

} // namespace
