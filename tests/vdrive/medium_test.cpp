// The medium: tray, unit attention, blanking, image-recorder mode, abandoned
// sessions, and the state that other processes see through the state file.
#include <functional>
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

using namespace mmctest;
using vdrive::MediumKind;

void burnOneTrack(Host& host, int frames)
{
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    ASSERT_EQ(host.sendCueSheet(simpleCueSheet({frames}, false)).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, frames).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
}

TEST(Medium, EjectOpensTheTrayAndLoadingRaisesUnitAttention)
{
    DriveFixture f;
    f.start();
    Host& host = *f.host;
    EXPECT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD");
    EXPECT_EQ(host.testUnitReady().sense(), "02/3A/02");
    EXPECT_EQ(host.none(cdbStartStop(true, true)).sense(), "GOOD");
    EXPECT_TRUE(host.in(cdbInquiry(36), 36).good()); // INQUIRY does not take the attention
    EXPECT_EQ(host.testUnitReady().sense(), "06/28/00");
    EXPECT_EQ(host.testUnitReady().sense(), "GOOD");
}

TEST(Medium, BlankingAWrittenCdRwLeavesAnEmptyDisc)
{
    DriveFixture f;
    f.config.medium.kind = MediumKind::BlankCdRw;
    f.config.faults.busyAfterBlank = 2;
    f.start();
    Host& host = *f.host;
    burnOneTrack(host, 300);
    ASSERT_TRUE(host.in(cdbReadToc(false, 0, 804), 804).good());
    EXPECT_EQ(host.in(cdbReadDiscInformation(34), 34).data[2], 0x1E); // erasable, complete

    EXPECT_EQ(host.none(cdbBlank(1)).sense(), "GOOD");
    EXPECT_EQ(host.testUnitReady().sense(), "02/04/07");
    EXPECT_EQ(host.testUnitReady().sense(), "02/04/07");
    EXPECT_EQ(host.testUnitReady().sense(), "GOOD");
    Answer disc = host.in(cdbReadDiscInformation(34), 34);
    EXPECT_EQ(disc.data[2], 0x10); // erasable, empty
    EXPECT_EQ(Bytes(disc.data.begin() + 17, disc.data.begin() + 20), (Bytes{97, 26, 66}));
    EXPECT_EQ(host.in(cdbReadToc(false, 0, 804), 804).sense(), "05/24/00");
    EXPECT_EQ(host.in(cdbReadCd(0, 1), 2352).sense(), "05/21/00");
    Answer track = host.in(cdbReadTrackInformation(1, 0xFF, 36), 36);
    EXPECT_EQ(track.data[6] & 0x40, 0x40);
    EXPECT_EQ(track.data[7] & 0x01, 0x01);
}

TEST(Medium, ACdRCannotBeBlanked)
{
    DriveFixture f;
    f.start();
    EXPECT_EQ(f.host->none(cdbBlank(0)).sense(), "05/30/00");
}

TEST(Medium, ASessionEndedEarlySpoilsTheCdRAndRemovesThePartialImage)
{
    struct Case {
        const char* what;
        std::function<void(DriveFixture&)> stop;
    };
    const Case cases[] = {
        {"SYNCHRONIZE CACHE before the lead-out",
         [](DriveFixture& f) { EXPECT_EQ(f.host->synchronizeCache().sense(), "05/2C/00"); }},
        {"the user opens the tray", [](DriveFixture& f) { f.drive->openTray(); }},
        {"the host goes away", [](DriveFixture& f) { f.drive.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveFixture f;
        f.start();
        Host& host = *f.host;
        ASSERT_TRUE(host.selectWriteMode(2, 0).good());
        ASSERT_EQ(host.sendCueSheet(simpleCueSheet({300}, false)).sense(), "GOOD");
        ASSERT_EQ(writeAudio(host, -150, 50).sense(), "GOOD");
        EXPECT_TRUE(std::filesystem::exists(f.file("disc-001.bin.part")));
        // The tray stays shut while the session runs.
        EXPECT_EQ(host.none(cdbStartStop(true, false)).sense(), "05/2C/00");
        c.stop(f);
        EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.bin.part")));
        EXPECT_NE(testsupport::readFile(f.file("disc-001.report")).find("outcome = abandoned"), std::string::npos);
        vdrive::VirtualDrive after(f.config);
        EXPECT_EQ(after.status().medium, MediumKind::SpoiledCdR);
    }
}

TEST(Medium, AnImageRecorderKeepsTheWrittenDiscReadableUntilTheEject)
{
    DriveFixture f;
    f.config.imageRecorder = true;
    f.start();
    Host& host = *f.host;
    burnOneTrack(host, 100);
    // The host can read back what it wrote: the disc is the image just recorded.
    EXPECT_EQ(f.drive->status().medium, MediumKind::WrittenCdR);
    EXPECT_EQ(f.drive->status().image, f.file("disc-001.cue"));
    Answer read = host.in(cdbReadCd(42, 2), 2 * 2352);
    ASSERT_TRUE(read.good()) << read.sense();
    EXPECT_EQ(read.data, audioFor(42, 2));
    // A second burn before the eject meets a written disc.
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    EXPECT_EQ(host.sendCueSheet(simpleCueSheet({100}, false)).sense(), "05/21/02");

    // The eject brings the fresh blank; there is no tray to leave open.
    EXPECT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD");
    EXPECT_EQ(f.drive->status().medium, MediumKind::BlankCdR);
    EXPECT_EQ(host.testUnitReady().sense(), "GOOD");
    burnOneTrack(host, 100);
    EXPECT_TRUE(std::filesystem::exists(f.file("disc-001.cue")));
    EXPECT_TRUE(std::filesystem::exists(f.file("disc-003.cue"))); // 002 holds the refused cue sheet's report
    EXPECT_EQ(f.drive->status().lastImage, f.file("disc-003.cue"));

    // The user's eject (the command line's) does the same, and another
    // process sees the blank through the state file.
    f.drive->openTray();
    EXPECT_EQ(f.drive->status().medium, MediumKind::BlankCdR);
    f.drive->closeTray();
    vdrive::VirtualDrive other(f.config);
    EXPECT_EQ(other.status().medium, MediumKind::BlankCdR);
}

TEST(Medium, TheStateFileCarriesTheDiscToOtherDriveObjects)
{
    DriveFixture f;
    f.start();
    burnOneTrack(*f.host, 200);
    ASSERT_TRUE(std::filesystem::exists(f.file("Test Recorder.state")));

    // Another process opening the same configuration sees the written disc.
    vdrive::VirtualDrive other(f.config);
    Host otherHost(other);
    EXPECT_EQ(otherHost.testUnitReady().sense(), "06/29/00"); // a new host meets the power-on first
    Answer toc = otherHost.in(cdbReadToc(false, 0, 804), 804);
    ASSERT_TRUE(toc.good()) << toc.sense();
    EXPECT_EQ(toc.data.size(), 4u + 2 * 8);
    EXPECT_EQ(other.status().lastImage, f.file("disc-001.cue"));

    // A change made elsewhere reaches a drive that is already open; its host
    // learns of a new medium from a UNIT ATTENTION.
    f.drive->insertBlank(MediumKind::BlankCdRw);
    EXPECT_EQ(other.status().medium, MediumKind::BlankCdRw);
    EXPECT_EQ(otherHost.testUnitReady().sense(), "06/28/00");
    EXPECT_EQ(otherHost.testUnitReady().sense(), "GOOD");
    other.openTray();
    EXPECT_EQ(f.host->testUnitReady().sense(), "02/3A/02");

    // A configuration that now names another medium starts with that one.
    auto changed = f.config;
    changed.medium.kind = MediumKind::None;
    vdrive::VirtualDrive reconfigured(changed);
    EXPECT_EQ(reconfigured.status().medium, MediumKind::None);
    EXPECT_FALSE(reconfigured.status().trayOpen);
    EXPECT_EQ(reconfigured.status().lastImage, f.file("disc-001.cue"));
}

TEST(Medium, WithoutAStateFileTheConfiguredMediumIsUsed)
{
    DriveFixture f;
    f.config.persistState = false;
    f.config.medium.kind = MediumKind::None;
    f.start();
    f.drive->insertBlank(MediumKind::BlankCdR);
    EXPECT_FALSE(std::filesystem::exists(f.file("Test Recorder.state")));
    vdrive::VirtualDrive other(f.config);
    EXPECT_EQ(other.status().medium, MediumKind::None);
}

} // namespace
