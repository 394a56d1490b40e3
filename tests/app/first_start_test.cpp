#include <gtest/gtest.h>

#include "app/first_start_recorder.h"
#include "support/temp_dir.h"
#include "vdrive/drive_config.h"

namespace {

TEST(FirstStartRecorder, WithoutAnOpticalWriterTheVirtualImageRecorderIsChosen)
{
    struct Case {
        bool firstStart;
        int useAspi;
        bool writerPresent;
        int expectedUseAspi;
        bool expectConfig;
    };
    const Case cases[] = {
        {true, 0, false, 1, true},   // a new installation without a writer
        {true, 0, true, 0, false},   // a real writer: the pass-through stays
        {false, 0, false, 0, false}, // a later start keeps the user's choice
        {false, 1, true, 1, true},   // the ASPI manager in use: its vdrive.ini is made when missing
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        int useAspi = c.useAspi;
        const auto file = dir / "vdrive.ini";
        const app::FirstStartChoice choice =
            app::chooseFirstStartRecorder(c.firstStart, useAspi, file, [&] { return c.writerPresent; });
        EXPECT_EQ(useAspi, c.expectedUseAspi);
        EXPECT_EQ(choice.virtualRecorder, c.expectedUseAspi == 1 && c.useAspi == 0);
        EXPECT_EQ(std::filesystem::exists(file), c.expectConfig);
        EXPECT_EQ(choice.wroteConfig, c.expectConfig);
    }

    // The default drive: one image recorder with a blank CD-R, images beside the file.
    testsupport::TempDir dir;
    ASSERT_TRUE(app::ensureVirtualRecorderConfig(dir / "sub" / "vdrive.ini"));
    const vdrive::ConfigLoad load = vdrive::loadDriveConfigs(dir / "sub" / "vdrive.ini");
    ASSERT_FALSE(load.error);
    ASSERT_EQ(load.drives.size(), 1u);
    EXPECT_TRUE(load.drives[0].imageRecorder);
    EXPECT_TRUE(load.drives[0].writer);
    EXPECT_EQ(load.drives[0].medium.kind, vdrive::MediumKind::BlankCdR);
    EXPECT_EQ(load.drives[0].imageFolder, dir / "sub" / "images");
    // An existing file is left alone.
    testsupport::writeFile(dir / "own.ini", "[Mine]\n");
    EXPECT_TRUE(app::ensureVirtualRecorderConfig(dir / "own.ini"));
    EXPECT_EQ(testsupport::readFile(dir / "own.ini"), "[Mine]\n");
}

} // namespace
