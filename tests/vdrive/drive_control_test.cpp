// Speed, sense reporting, and a write whose image cannot be stored.
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

using namespace mmctest;

TEST(DriveControl, ARefusedSpeedIsAnInvalidFieldAndOthersAreAccepted)
{
    DriveFixture f;
    f.config.faults.refusedSpeeds = {8, 0};
    f.start();
    EXPECT_EQ(f.host->none(cdbSetCdSpeed(8 * 177)).sense(), "05/24/00");
    EXPECT_EQ(f.host->none(cdbSetCdSpeed(0xFFFF)).sense(), "05/24/00");
    EXPECT_EQ(f.host->none(cdbSetCdSpeed(4 * 177)).sense(), "GOOD");
}

TEST(DriveControl, RequestSenseReportsAPendingAttentionAndNothingAutosenseGave)
{
    DriveFixture f;
    f.config.medium.kind = vdrive::MediumKind::None;
    f.start();
    // The refusal's sense came with it: REQUEST SENSE has nothing more.
    EXPECT_EQ(f.host->testUnitReady().sense(), "02/3A/00");
    Answer sense = f.host->in(Bytes{0x03, 0, 0, 0, 18, 0}, 18);
    ASSERT_TRUE(sense.good());
    ASSERT_EQ(sense.data.size(), 18u);
    EXPECT_EQ(sense.data[0], 0x70);
    EXPECT_EQ(sense.data[2], 0x00);
    EXPECT_EQ(sense.data[12], 0x00);

    // A UNIT ATTENTION not yet reported is REQUEST SENSE's to tell, once.
    vdrive::VirtualDrive fresh(f.config);
    Host host(fresh);
    Answer attention = host.in(Bytes{0x03, 0, 0, 0, 18, 0}, 18);
    EXPECT_EQ(attention.data[2], 0x06);
    EXPECT_EQ(attention.data[12], 0x29);
    EXPECT_EQ(host.testUnitReady().sense(), "02/3A/00");
}

TEST(DriveControl, AnImageFolderThatCannotBeCreatedFailsTheSessionButKeepsTheBlank)
{
    DriveFixture f;
    testsupport::writeFile(f.dir / "plain-file", "x");
    f.config.imageFolder = f.dir / "plain-file" / "images";
    f.start();
    ASSERT_TRUE(f.host->selectWriteMode(2, 0).good());
    EXPECT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, false)).sense(), "03/0C/00");
    Answer disc = f.host->in(cdbReadDiscInformation(34), 34);
    EXPECT_EQ(disc.data[2], 0x00);
}

} // namespace
