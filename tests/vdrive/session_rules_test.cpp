// One session at a time on a drive, and every way a session can end early
// or be interrupted, through the drive's API and through the ASPI manager.
#include <functional>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "drive_fixture.h"
#include "path_fixture.h"

namespace {

using namespace mmctest;

// Each test runs twice, once through the drive's API and once through the ASPI manager.
class SessionRules : public ThroughBothPaths {};


// What a second host, or the same host in mid-session, is told.
TEST_P(SessionRules, CommandsThatWouldDisturbASessionAreOutOfSequence)
{
    struct Case {
        const char* what;
        std::function<Answer(Host&)> command;
        const char* sense;
    };
    const Case cases[] = {
        {"eject", [](Host& h) { return h.none(cdbStartStop(true, false)); }, "05/2C/00"},
        {"BLANK", [](Host& h) { return h.none(cdbBlank(1)); }, "05/2C/00"},
        {"a second cue sheet", [](Host& h) { return h.sendCueSheet(simpleCueSheet({300}, false)); }, "05/2C/00"},
        {"MODE SELECT", [](Host& h) { return h.selectWriteMode(2, 0); }, "05/2C/00"},
        {"CLOSE SESSION", [](Host& h) { return h.none(Bytes{0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}); }, "05/2C/00"},
        {"a write at another address", [](Host& h) { return h.write(-100, 10, audioFor(-100, 10)); }, "05/21/02"},
        {"a transfer of fewer bytes than blocks", [](Host& h) { return h.write(-125, 10, audioFor(-125, 9)); },
         "05/24/00"},
        {"a transfer of other-sized blocks", [](Host& h) { return h.write(-125, 10, Bytes(10 * 2448, 0)); },
         "05/24/00"},
    };
    // Each case starts a fresh session and writes blocks -150 to -125, so the next expected LBA is
    // -125.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathDrive f(GetParam(), "medium = cd-rw\n");
        Host& host = *f.host;
        ASSERT_EQ(startSessionAtOnce(host, {300}).sense(), "GOOD");
        ASSERT_EQ(host.write(-150, 25, audioFor(-150, 25)).sense(), "GOOD");
        // A refused command changes nothing: writing resumes at -125 and the session completes.
        EXPECT_EQ(c.command(host).sense(), c.sense);
        // The session goes on as if nothing had been asked.
        ASSERT_EQ(writeAudio(host, -125, 300).sense(), "GOOD");
        ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
        EXPECT_NE(f.report().find("outcome = completed"), std::string::npos) << f.report();
    }
}

TEST_P(SessionRules, AnEarlyStopIsAnErrorAndSpoilsTheDisc)
{
    struct Case {
        const char* what;
        const char* keys;
        std::function<void(Host&)> write;
        const char* readDiscStatus; // byte 2 of READ DISC INFORMATION afterwards
    };
    // On a CD-R the early stop leaves status 0x05; on a CD-RW it leaves 0x15.
    const Case cases[] = {
        {"session-at-once before the lead-out", "medium = cd-r\n",
         [](Host& h) { ASSERT_EQ(writeAudio(h, -150, 200).sense(), "GOOD"); }, "05"},
        {"a CD-RW", "medium = cd-rw\n", [](Host& h) { ASSERT_EQ(writeAudio(h, -150, 200).sense(), "GOOD"); }, "15"},
        {"raw before the lead-out", "medium = cd-r\nlead_in_start = 99:58:00\n",
         [](Host& h) {
             // The loop starts at disc.leadInStart and stops 100 blocks short of disc.leadOut, so
             // the lead-out is never reached.
             RawDisc disc{-300, {0}, 300};
             ASSERT_EQ(h.selectWriteMode(3, 1).sense(), "GOOD");
             for (int lba = disc.leadInStart; lba < disc.leadOut - 100; ++lba)
                 ASSERT_EQ(h.write(lba, 1, rawBlock(disc, lba, false)).sense(), "GOOD") << lba;
         },
         "05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathDrive f(GetParam(), c.keys);
        Host& host = *f.host;
        // The raw case selects its own write mode inside write, so the session-at-once cue sheet
        // is only sent for the other cases.
        if (std::string(c.what).find("raw") == std::string::npos) {
            ASSERT_EQ(startSessionAtOnce(host, {300}).sense(), "GOOD");
        }
        c.write(host);
        // A flush before the lead-out fails with 05/2C/00, marks the session abandoned, and no cue
        // file is written.
        EXPECT_EQ(host.synchronizeCache().sense(), "05/2C/00");
        std::string report = f.report();
        EXPECT_NE(report.find("outcome = abandoned"), std::string::npos) << report;
        EXPECT_NE(report.find("SYNCHRONIZE CACHE; 05/2C/00; the host ended the session before the lead-out"),
                  std::string::npos)
            << report;
        EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.cue")));
        Answer disc = host.in(cdbReadDiscInformation(34), 34);
        // Formatted as two uppercase hex digits; four chars hold the two digits and the
        // terminator.
        char status[4];
        std::snprintf(status, sizeof status, "%02X", disc.data.at(2));
        EXPECT_EQ(std::string(status), c.readDiscStatus); // incomplete disc (erasable for the CD-RW)
        // Mode select still works, but the used medium refuses a new cue sheet.
        ASSERT_EQ(host.selectWriteMode(2, 0).sense(), "GOOD");
        EXPECT_EQ(host.sendCueSheet(simpleCueSheet({300}, false)).sense(), "05/21/02"); // not blank any more
    }
}

TEST_P(SessionRules, APreventedTrayStaysShutUntilAllowed)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    // Byte 4 = 1 in PREVENT ALLOW MEDIUM REMOVAL (0x1E) locks the tray; byte 4 = 0 below unlocks
    // it.
    EXPECT_EQ(host.none(Bytes{0x1E, 0, 0, 0, 0x01, 0}).sense(), "GOOD");
    Answer caps = host.in(cdbModeSense(0x2A, 30), 30);
    // Byte 6 of capabilities page 0x2A, read after the 8-byte mode header.
    EXPECT_EQ(caps.data.at(8 + 6) & 0x03, 0x03); // lock supported, and locked
    EXPECT_EQ(host.none(cdbStartStop(true, false)).sense(), "05/53/02");
    EXPECT_EQ(host.none(Bytes{0x1E, 0, 0, 0, 0x00, 0}).sense(), "GOOD");
    EXPECT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD");
    // After the eject the tray is open and no medium is present.
    EXPECT_EQ(host.testUnitReady().sense(), "02/3A/02");
}

INSTANTIATE_TEST_SUITE_P(Paths, SessionRules, testing::Values(Path::Api, Path::Aspi));

// Two drive objects on one vdrive.ini are two hosts on one drive.
TEST(OneSession, ASecondHostIsToldALongWriteIsInProgress)
{
    // The second VirtualDrive reads the same vdrive.ini, so it acts as another host on the same
    // drive.
    PathDrive first(Path::Api, "medium = cd-r\n");
    auto load = vdrive::loadDriveConfigs(first.dir / "vdrive.ini");
    vdrive::VirtualDrive otherDrive(load.drives.at(0));
    Host other(otherDrive);
    // A new drive answers its first command with a reset unit attention.
    EXPECT_EQ(other.testUnitReady().sense(), "06/29/00");

    ASSERT_EQ(startSessionAtOnce(*first.host, {300}).sense(), "GOOD");
    ASSERT_EQ(first.host->write(-150, 25, audioFor(-150, 25)).sense(), "GOOD");
    // While the first host is mid-session, the other host's medium commands get 02/04/08 (long
    // write in progress).
    EXPECT_EQ(other.testUnitReady().sense(), "02/04/08");
    EXPECT_EQ(other.selectWriteMode(2, 0).sense(), "02/04/08");
    EXPECT_EQ(other.sendCueSheet(simpleCueSheet({300}, false)).sense(), "02/04/08");
    EXPECT_EQ(other.in(cdbReadDiscInformation(34), 34).sense(), "02/04/08");
    // INQUIRY needs no medium, so it is answered normally.
    EXPECT_EQ(other.in(cdbInquiry(36), 36).sense(), "GOOD"); // what needs no medium is answered

    ASSERT_EQ(writeAudio(*first.host, -125, 300).sense(), "GOOD");
    ASSERT_EQ(first.host->synchronizeCache().sense(), "GOOD");
    // The written disc, not a blank, is what the other host now finds.
    EXPECT_EQ(other.testUnitReady().sense(), "06/28/00");
    EXPECT_EQ(other.selectWriteMode(2, 0).sense(), "GOOD");
    EXPECT_EQ(other.sendCueSheet(simpleCueSheet({300}, false)).sense(), "05/21/02");
    EXPECT_EQ(otherDrive.status().lastImage, first.file("disc-001.cue"));
}

// Waits for one byte on a pipe.
bool await(int fd)
{
    // Returns false on end of file or a read error, so a dead peer does not read as a signal.
    char c = 0;
    return ::read(fd, &c, 1) == 1;
}

void signal(int fd)
{
    // Writes one byte to wake the peer; the result is deliberately ignored.
    [[maybe_unused]] auto n = ::write(fd, "x", 1);
}

// A child process writes part of a session and then goes away (or finishes);
// the parent process shares the drive through vdrive.ini.
TEST(OneSession, TwoProcessesShareOneDriveAndOneBlank)
{
    for (bool childFinishes : {true, false}) {
        SCOPED_TRACE(childFinishes ? "the other process completes its session" : "the other process dies mid-session");
        testsupport::TempDir dir;
        testsupport::writeFile(dir / "vdrive.ini", "[Drive]\nmedium = cd-r\nname_pattern = disc-{n}\n");
        // toChild carries the parent's go-ahead to the child; toParent carries the child's
        // "session started" signal to the parent.
        int toChild[2];
        int toParent[2];
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(toParent), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto load = vdrive::loadDriveConfigs(dir / "vdrive.ini");
            auto drive = std::make_unique<vdrive::VirtualDrive>(load.drives.at(0));
            Host host(*drive);
            // This takes the child's own reset unit attention, so the session commands that follow
            // are answered normally.
            host.testUnitReady();
            // Writes the pause and program blocks up to LBA 100, leaving the session open when the
            // parent looks.
            bool ok = startSessionAtOnce(host, {300}).good() && writeAudio(host, -150, 100).good();
            // The parent inspects the drive only after this signal, so it is sure to see a session
            // in progress.
            signal(toParent[1]);
            await(toChild[0]);
            if (!childFinishes)
                ::_exit(ok ? 0 : 1); // no destructor runs: the process is gone mid-session
            // Writing resumes at LBA 100, where the first part stopped.
            ok = ok && writeAudio(host, 100, 300).good() && host.synchronizeCache().good();
            // Destroyed explicitly, because _exit below would skip its destructor.
            drive.reset();
            ::_exit(ok ? 0 : 1);
        }
        // A separate VirtualDrive in the parent is created only after the child has started its
        // session.
        ASSERT_TRUE(await(toParent[0]));
        auto load = vdrive::loadDriveConfigs(dir / "vdrive.ini");
        vdrive::VirtualDrive drive(load.drives.at(0));
        Host host(drive);
        // The first command takes the reset unit attention; the second shows the long write in
        // progress.
        EXPECT_EQ(host.testUnitReady().sense(), "06/29/00");
        EXPECT_EQ(host.testUnitReady().sense(), "02/04/08");
        EXPECT_EQ(host.selectWriteMode(2, 0).sense(), "02/04/08");
        // Lets the child either exit mid-session or finish, then reaps it and checks it exited
        // with 0.
        signal(toChild[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // The answer may be a unit attention about the medium; it is read and discarded so the
        // checks below see ordinary answers.
        host.testUnitReady(); // the news of the medium, if any
        EXPECT_EQ(host.selectWriteMode(2, 0).sense(), "GOOD");
        EXPECT_EQ(host.sendCueSheet(simpleCueSheet({300}, false)).sense(), "05/21/02"); // the blank is used
        std::string report = testsupport::readFile(dir / "images" / "disc-001.report");
        EXPECT_NE(report.find(childFinishes ? "outcome = completed" : "outcome = abandoned"), std::string::npos)
            << report;
        EXPECT_EQ(std::filesystem::exists(dir / "images" / "disc-001.cue"), childFinishes);
        if (childFinishes) {
            EXPECT_EQ(drive.status().lastImage, dir / "images" / "disc-001.cue");
        }
        // Neither outcome leaves a partial .bin.part behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "images" / "disc-001.bin.part"));
        EXPECT_EQ(drive.status().medium,
                  childFinishes ? vdrive::MediumKind::WrittenCdR : vdrive::MediumKind::SpoiledCdR);
        // Both pipes are closed on each pass, since every pass creates new ones.
        for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
            ::close(fd);
    }
}

TEST(OneSession, AnUnderrunAtEmulatedSpeedFailsTheWriteUnlessProtected)
{
    for (bool protection : {false, true}) {
        SCOPED_TRACE(protection ? "with underrun protection" : "without");
        // The manual clock drives the emulated write speed, so buffer waits and the underrun
        // happen without real time passing.
        auto clock = std::make_shared<ManualClock>();
        vdrive::DriveEnvironment environment;
        environment.clock = clock;
        PathDrive f(Path::Api, "medium = cd-r\nspeed = 8\nbuffer_kb = 64\n", environment);
        Host& host = *f.host;
        // The fourth argument turns on underrun protection.
        ASSERT_TRUE(host.selectWriteMode(2, 0, false, protection).good());
        ASSERT_EQ(host.sendCueSheet(simpleCueSheet({100}, false)).sense(), "GOOD");
        // 150 pause blocks are 352,800 bytes, more than the 65,536-byte buffer, so writing to the
        // disc begins.
        ASSERT_EQ(writeAudio(host, -150, 0).sense(), "GOOD"); // more than the buffer: the laser starts
        clock->advance(std::chrono::milliseconds(200));       // 64 KB last 46 ms at 8x
        // This write comes after the buffer has run dry; whether it fails depends on protection.
        Answer late = host.write(0, 25, audioFor(0, 25));
        std::string report = f.report();
        if (!protection) {
            // Without protection the late write fails with 03/0C/09, the session fails, and its
            // partial .bin.part is removed.
            EXPECT_EQ(late.sense(), "03/0C/09");
            EXPECT_NE(report.find("outcome = failed"), std::string::npos) << report;
            EXPECT_NE(report.find("program_blocks = 0"), std::string::npos) << report; // the refused write is not counted
            EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.bin.part")));
        } else {
            EXPECT_EQ(late.sense(), "GOOD");
            // With protection the session goes on from LBA 25 and completes, and the report counts
            // one avoided underrun.
            ASSERT_EQ(writeAudio(host, 25, 100).sense(), "GOOD");
            ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
            report = f.report();
            EXPECT_NE(report.find("underruns_avoided = 1"), std::string::npos) << report;
            EXPECT_TRUE(std::filesystem::exists(f.file("disc-001.bin")));
        }
        // The waits for buffer room were the clock's, never the machine's.
        EXPECT_GT(clock->slept(), std::chrono::milliseconds(0));
    }
}

// At emulated speed, a flush at LBA 100 fails with 03/0C/09, where the untimed drive gives
// 05/2C/00. The session is still abandoned.
TEST(OneSession, StoppingEarlyAtEmulatedSpeedRunsTheBufferDry)
{
    auto clock = std::make_shared<ManualClock>();
    vdrive::DriveEnvironment environment;
    environment.clock = clock;
    PathDrive f(Path::Api, "medium = cd-r\nspeed = 4\n", environment);
    ASSERT_EQ(startSessionAtOnce(*f.host, {300}).sense(), "GOOD");
    ASSERT_EQ(writeAudio(*f.host, -150, 100).sense(), "GOOD");
    EXPECT_EQ(f.host->synchronizeCache().sense(), "03/0C/09");
    EXPECT_NE(f.report().find("outcome = abandoned"), std::string::npos);
}

} // namespace
