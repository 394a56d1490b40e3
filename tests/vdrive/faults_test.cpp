// Every fault vdrive.ini can inject, reaching the host's sense data through
// the drive's API and through the ASPI manager.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "path_fixture.h"

namespace {

using namespace mmctest;

// Each Faults test runs twice, once through the drive's API and once through the ASPI manager, as
// the instantiation at the end of the file sets up.
class Faults : public ThroughBothPaths {};

// A one-track session-at-once burn up to its final flush.
void writeSession(Host& host)
{
    // ASSERT in a void helper only returns from the helper, so the callers go on after a failure
    // here.
    ASSERT_EQ(startSessionAtOnce(host, {300}).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 300).sense(), "GOOD");
}

// The injected sync_cache_fault fails the final flush, leaves no cue file and records a failed
// outcome; after a fresh blank, a once fault lets the second burn succeed, while an always fault
// fails it again.
TEST_P(Faults, AtTheFinalFlush)
{
    for (const char* repeat : {"once", "always"}) {
        SCOPED_TRACE(repeat);
        PathDrive f(GetParam(), std::string("medium = cd-r\nimage_recorder = yes\nsync_cache_fault = 03/0C/00 ") + repeat
                                    + "\n");
        Host& host = *f.host;
        writeSession(host);
        EXPECT_EQ(host.synchronizeCache().sense(), "03/0C/00");
        EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.cue")));
        EXPECT_NE(f.report().find("outcome = failed"), std::string::npos);
        // The comment's "next blank" is the START STOP UNIT sent here, after which a second
        // session can be written on the same drive.
        ASSERT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD"); // the next blank
        writeSession(host);
        EXPECT_EQ(host.synchronizeCache().sense(), std::string(repeat) == "once" ? "GOOD" : "03/0C/00");
    }
}

// after_writes_fault fires on the first TEST UNIT READY after the last write, then the drive is
// ready again; the fault also ends the session, so the later flush is GOOD with nothing to flush
// and no cue file written.
TEST_P(Faults, AtTheFirstTestUnitReadyAfterTheWrites)
{
    PathDrive f(GetParam(), "medium = cd-r\nafter_writes_fault = 03/0C/00\n");
    Host& host = *f.host;
    writeSession(host);
    EXPECT_EQ(host.testUnitReady().sense(), "03/0C/00");
    EXPECT_EQ(host.testUnitReady().sense(), "GOOD");
    EXPECT_EQ(host.synchronizeCache().sense(), "GOOD"); // the session had already ended
    EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.cue")));
    // The report numbers the commands it lists; the faulted TEST UNIT READY is entry 1 there.
    EXPECT_NE(f.report().find("1 = TEST UNIT READY; 03/0C/00; an injected fault after the writes"), std::string::npos)
        << f.report();
}

// Polls after an immediate BLANK: with busy_after_blank = 2 the first two polls are 02/04/07, the
// once fault takes the third and the fourth is GOOD; an always fault answers every poll, whatever
// sense is configured.
TEST_P(Faults, OnThePollsAfterAnImmediateBlank)
{
    struct Case {
        const char* keys;
        std::vector<const char*> polls;
    };
    const Case cases[] = {
        {"blank_poll_fault = 03/51/00\nbusy_after_blank = 2\n", {"02/04/07", "02/04/07", "03/51/00", "GOOD"}},
        {"blank_poll_fault = 03/51/00 always\n", {"03/51/00", "03/51/00", "03/51/00"}},
        {"blank_poll_fault = 02/3A/00 always\n", {"02/3A/00", "02/3A/00", "02/3A/00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        PathDrive f(GetParam(), std::string("medium = cd-rw\n") + c.keys);
        Host& host = *f.host;
        ASSERT_EQ(host.none(cdbBlank(1)).sense(), "GOOD");
        for (const char* expected : c.polls)
            EXPECT_EQ(host.testUnitReady().sense(), expected);
    }
}

// Writing in groups from -150, the group covering LBA 60 fails, so writeAudio stops there and the
// disc information then reports status 0x05.
TEST_P(Faults, AWriteErrorAtABlock)
{
    PathDrive f(GetParam(), "medium = cd-r\nwrite_error_lba = 60\n");
    Host& host = *f.host;
    ASSERT_EQ(startSessionAtOnce(host, {300}).sense(), "GOOD");
    EXPECT_EQ(writeAudio(host, -150, 300).sense(), "03/0C/00");
    EXPECT_NE(f.report().find("a write error at LBA 60"), std::string::npos);
    Answer disc = host.in(cdbReadDiscInformation(34), 34);
    EXPECT_EQ(disc.data.at(2), 0x05); // spoiled
}

// Each read covers blocks 99 and 100, so the fault on block 100 affects every read; a corrupted
// read is good but differs from the audio written, and a once fault is gone by the second read.
TEST_P(Faults, ReadErrorsAndCorruptedReadsOfABlock)
{
    struct Case {
        const char* keys;
        std::vector<const char*> reads; // GOOD, CHANGED or a sense, for three reads of block 100
    };
    const Case cases[] = {
        {"read_error_lba = 100\n", {"03/11/05", "GOOD", "GOOD"}},
        {"read_error_lba = 100 always\n", {"03/11/05", "03/11/05", "03/11/05"}},
        {"corrupt_read_lba = 100\n", {"CHANGED", "GOOD", "GOOD"}},
        {"corrupt_read_lba = 100 always\n", {"CHANGED", "CHANGED", "CHANGED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        PathDrive f(GetParam(), std::string("medium = cd-r\n") + c.keys);
        Host& host = *f.host;
        writeSession(host);
        ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
        for (const char* expected : c.reads) {
            Answer read = host.in(cdbReadCd(99, 2), 2 * 2352);
            std::string outcome = read.good() ? (read.data == audioFor(99, 2) ? "GOOD" : "CHANGED") : read.sense();
            EXPECT_EQ(outcome, expected);
        }
    }
}

// Busy counts are per point: two refused cue sheets, then one refused write, which stores nothing,
// so writeAudio starts again at -150; after the flush three TEST UNIT READY polls are busy and the
// report counts those three.
TEST_P(Faults, BusyAnswersAreGivenTheConfiguredNumberOfTimes)
{
    PathDrive f(GetParam(), "medium = cd-r\nbusy_cue_sheet = 2\nbusy_write = 1\nbusy_after_lead_out = 3\n");
    Host& host = *f.host;
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    Bytes sheet = simpleCueSheet({100}, false);
    EXPECT_EQ(host.sendCueSheet(sheet).sense(), "02/04/08");
    EXPECT_EQ(host.sendCueSheet(sheet).sense(), "02/04/08");
    EXPECT_EQ(host.sendCueSheet(sheet).sense(), "GOOD");
    EXPECT_EQ(host.write(-150, 10, audioFor(-150, 10)).sense(), "02/04/08");
    ASSERT_EQ(writeAudio(host, -150, 100).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.testUnitReady().sense(), "02/04/08");
    EXPECT_EQ(host.testUnitReady().sense(), "GOOD");
    EXPECT_NE(f.report().find("busy_answers = 3"), std::string::npos) << f.report();
}

// Api and Aspi are the two paths each Faults test runs through.
INSTANTIATE_TEST_SUITE_P(Paths, Faults, testing::Values(Path::Api, Path::Aspi));

} // namespace
