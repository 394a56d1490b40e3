// What the image recorder keeps of a session: everything from LBA 0 on, at
// its place; catalog and ISRC; one CD-TEXT cycle; only the blocks written;
// and the files on stable storage before the final flush answers.
#include <cstdlib>
#include <gtest/gtest.h>

#include <unistd.h>

#include "drive_fixture.h"
#include "path_fixture.h"

namespace {

using namespace mmctest;

// Each ImageRules test runs through both the API and the ASPI manager paths.
class ImageRules : public ThroughBothPaths {};
using testsupport::readFile;

// Lead-in addresses are the MSF frame count minus 450150: (97 * 60 + 26) * 75 + 66 = 438516, and
// 438516 - 450150 = -11634.
constexpr int kLeadInStart = -11634; // 97:26:66

// Concatenates cue sheet entries into one parameter list, in the given order.
Bytes join(std::initializer_list<Bytes> entries)
{
    Bytes out;
    for (const auto& e : entries)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Runs the external cd-info tool on a cue in the drive's folder through the shell, with its output
// and errors going to a file, and returns that text; a nonzero exit fails the test and shows the
// output.
std::string cdInfo(const PathDrive& f, const std::string& cue)
{
    auto out = f.file("cd-info.txt");
    std::string command = "cd-info --no-device-info --no-cddb --cue-file '" + f.file(cue).string() + "' > '"
        + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(out);
    return readFile(out);
}

// A cue sheet with a catalog number, an ISRC for track 2, and a hidden
// track: track 1's index 1 at 00:32:00, 30 seconds after LBA 0.
Bytes hiddenTrackCueSheet()
{
    // The first two entries carry the 13 catalog digits, seven then six; the two 0x03 entries
    // carry track 2's ISRC in halves. With absolute times, track 1 starts at 00:32:00, LBA 32 * 75
    // - 150 = 2250, track 2 at 00:40:00 is 2850, and the lead-out at 00:50:00 is 3600.
    return join({Bytes{0x02, '0', '7', '3', '1', '4', '5', '4'}, Bytes{0x02, '0', '1', '0', '3', '2', '0', 0},
                 cueEntry(0x01, 0, 0, 0x01, 0, 0, 0), cueEntry(0x01, 1, 0, 0, 0, 0, 0), cueEntry(0x01, 1, 1, 0, 0, 32, 0),
                 Bytes{0x03, 2, 'G', 'B', 'A', 'Y', 'E', '9'}, Bytes{0x03, 2, '9', '0', '0', '1', '2', '3'},
                 cueEntry(0x01, 2, 1, 0, 0, 40, 0), cueEntry(0x01, 0xAA, 1, 0x01, 0, 50, 0)});
}

TEST_P(ImageRules, AHiddenTrackCatalogAndIsrcReachTheCueAndReadBackWithCdInfo)
{
    // cd-info is optional, so the test is skipped instead of failing when it is not on the PATH.
    if (std::system("command -v cd-info >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cd-info (libcdio-utils) is not installed";
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    ASSERT_TRUE(host.selectWriteMode(2, 0).good());
    ASSERT_EQ(host.sendCueSheet(hiddenTrackCueSheet()).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 3600).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");

    EXPECT_EQ(readFile(f.file("disc-001.bin")).size(), 3600u * 2352u); // from LBA 0, the hidden track included
    // The cue counts from LBA 0, so the hidden audio is track 1's INDEX 00 and its index 1 at LBA
    // 2250 is 2250 / 75 = 30 seconds; track 2 at 2850 is 38 seconds.
    EXPECT_EQ(readFile(f.file("disc-001.cue")), "REM Written by the Sonatrix virtual drive\r\n"
                                                "CATALOG 0731454010320\r\n"
                                                "FILE \"disc-001.bin\" BINARY\r\n"
                                                "  TRACK 01 AUDIO\r\n"
                                                "    INDEX 00 00:00:00\r\n"
                                                "    INDEX 01 00:30:00\r\n"
                                                "  TRACK 02 AUDIO\r\n"
                                                "    ISRC GBAYE9900123\r\n"
                                                "    INDEX 01 00:38:00\r\n");
    std::string info = cdInfo(f, "disc-001.cue");
    // cd-info prints absolute times, two seconds later than the cue's, with the same LBAs.
    EXPECT_NE(info.find("  1: 00:32:00  002250 audio"), std::string::npos) << info;
    EXPECT_NE(info.find("  2: 00:40:00  002850 audio"), std::string::npos) << info;
    EXPECT_NE(info.find("170: 00:50:00  003600 leadout"), std::string::npos) << info;
    EXPECT_NE(info.find("Media Catalog Number (MCN): 0731454010320"), std::string::npos) << info;
    EXPECT_NE(info.find("Hidden Track"), std::string::npos) << info; // cd-info 2.1 does not print ISRCs
}

TEST_P(ImageRules, AudioInThePauseIsCountedBecauseTheImageCannotKeepIt)
{
    // The pause from -150 to -1 is not kept in the image, so the recorder can only count the
    // non-silent blocks there; the other 140 blocks are zero.
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    ASSERT_EQ(startSessionAtOnce(host, {300}).sense(), "GOOD");
    Bytes pause(150 * 2352, 0);
    for (int b = 140; b < 150; ++b)
        pause[static_cast<std::size_t>(b) * 2352 + 7] = 1; // ten blocks that are not silence
    ASSERT_EQ(host.write(-150, 150, pause).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, 0, 300).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
    std::string report = f.report();
    EXPECT_NE(report.find("pause_blocks = 150\npause_audio_blocks = 10\nprogram_blocks = 300"), std::string::npos)
        << report;
}

// Each case writes a CD-TEXT lead-in in two halves and expects the drive to refuse one defect with
// 05/26/00 and a reason in its report, or to accept it when cd_text_checks is off.
TEST_P(ImageRules, ACdTextLeadInMustRepeatOneWellFormedCycle)
{
    auto packs = cdTextPacks("Album", "Band", {"One"}, {"Singer"});
    auto other = cdTextPacks("Other Album", "Band", {"One"}, {"Singer"});
    auto misnumbered = packs;
    std::swap(misnumbered[1], misnumbered[2]);
    auto noSizeInfo = packs;
    // Dropping the last three packs removes the size information packs, which the reason names.
    noSizeInfo.resize(packs.size() - 3);
    auto unknownType = packs;
    unknownType[0][0] = 0x8B;
    // The swapped and retyped packs get a fresh CRC, stored inverted and high byte first, so a CRC
    // error does not hide the defect under test.
    for (auto* list : {&misnumbered, &unknownType})
        for (auto& p : *list) {
            std::uint16_t crc = static_cast<std::uint16_t>(~crc16(p.data(), 16));
            p[16] = static_cast<std::uint8_t>(crc >> 8);
            p[17] = static_cast<std::uint8_t>(crc);
        }
    struct Case {
        const char* what;
        const char* keys;
        std::vector<Bytes> firstHalf;
        std::vector<Bytes> secondHalf;
        const char* sense;
        const char* reason;
    };
    const Case cases[] = {
        {"another cycle part-way", "", rwBlocks(packs), rwBlocks(other), "05/26/00", "changes its packs part-way"},
        {"sequence numbers out of order", "", rwBlocks(misnumbered), rwBlocks(misnumbered), "05/26/00",
         "sequence number 2 does not follow 0"},
        {"no size information", "", rwBlocks(noSizeInfo), rwBlocks(noSizeInfo), "05/26/00",
         "block 0 has no size information packs"},
        {"an unknown pack type", "", rwBlocks(unknownType), rwBlocks(unknownType), "05/26/00",
         "unknown type 139"},
        {"no size information, checks off", "cd_text_checks = no\n", rwBlocks(noSizeInfo), rwBlocks(noSizeInfo),
         "GOOD", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathDrive f(GetParam(), std::string("medium = cd-r\n") + c.keys);
        Host& host = *f.host;
        ASSERT_EQ(startSessionAtOnce(host, {300}, true).sense(), "GOOD");
        // 5740 blocks after the lead-in start is a multiple of one, two, four and five, so
        // whatever the block count of a cycle, the first half ends on a cycle boundary and the
        // second half begins a new one.
        const int split = kLeadInStart + 5740; // whole cycles of one, two, four or five blocks before it
        Answer first = writeLeadIn(host, kLeadInStart, c.firstHalf, split);
        // The second half is written only when the first is accepted, so a refusal in the first
        // half is the answer checked.
        Answer second = first.good() ? writeLeadIn(host, split, c.secondHalf) : first;
        EXPECT_EQ(second.sense(), c.sense);
        // An empty reason marks an accepted case, whose report is not searched.
        if (*c.reason) {
            EXPECT_NE(f.report().find(c.reason), std::string::npos) << f.report();
        }
    }
}

TEST_P(ImageRules, MultiSessionIsRefused)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    // Reads mode page 05 after its 8-byte header; the page is copied behind a zeroed header to
    // send it back.
    Answer sensed = host.in(cdbModeSense(0x05, 8 + 0x34), 8 + 0x34);
    ASSERT_TRUE(sensed.good());
    Bytes list(8, 0);
    list.insert(list.end(), sensed.data.begin() + 8, sensed.data.end());
    list[8 + 3] = 0xC0; // multi-session: next session allowed
    // Setting both high bits of page byte 3 asks for another session to follow, which the drive
    // refuses.
    EXPECT_EQ(host.out(cdbModeSelect(static_cast<int>(list.size())), list).sense(), "05/26/00");
    // Page control 1 returns the changeable mask, and its multi-session bits are clear, so the
    // host can see the setting cannot change.
    Answer changeable = host.in(cdbModeSense(0x05, 8 + 0x34, 1), 8 + 0x34);
    EXPECT_EQ(changeable.data.at(8 + 3) & 0xC0, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ImageRules, testing::Values(Path::Api, Path::Aspi));

// The names of the files the drive synced, in order.
struct SyncLog {
    std::vector<std::string> names;
    // At -1 no call fails.
    int failAt = -1; // the call that fails, counting from 0

    // The lambda keeps a pointer to this log, so the log must outlive the drive that calls it.
    vdrive::FileSync function()
    {
        return [this](int fd) {
            char link[64];
            // Resolves the descriptor through /proc/self/fd, which is Linux-specific, to learn
            // which file is being synced.
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            names.push_back(std::filesystem::read_symlink(link).filename().string());
            // The failing call returns 5 in place of success; every other call returns 0.
            return static_cast<int>(names.size()) - 1 == failAt ? 5 /* EIO */ : 0;
        };
    }
};

// Nothing is synced during the writes; at the flush the bin, CD-TEXT and cue are synced under
// their .part names, then the folder itself, so the renames are also made durable before the flush
// answers.
TEST(ImageSync, EveryImageFileIsSyncedBeforeTheFinalFlushAnswers)
{
    SyncLog log;
    vdrive::DriveEnvironment environment;
    environment.syncFile = log.function();
    PathDrive f(Path::Api, "medium = cd-r\n", environment);
    Host& host = *f.host;
    ASSERT_EQ(startSessionAtOnce(host, {300}, true).sense(), "GOOD");
    ASSERT_EQ(writeLeadIn(host, kLeadInStart, rwBlocks(cdTextPacks("A", "B", {"C"}, {"D"}))).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 300).sense(), "GOOD");
    EXPECT_TRUE(log.names.empty());
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
    const std::string folder = f.dir.path().filename().string();
    EXPECT_EQ(log.names, (std::vector<std::string>{"disc-001.bin.part", "disc-001.cdt.part", "disc-001.cue.part", folder}));
}

// Failing the sync of the bin (call 0), the cue (call 2) or the folder (call 3) fails the flush
// with 03/0C/00, leaves neither final files nor a .part bin behind, and records a failed outcome.
TEST(ImageSync, AFailedSyncFailsTheFlushAndLeavesNoImage)
{
    for (int failing : {0, 2, 3}) {
        SCOPED_TRACE(failing);
        SyncLog log;
        log.failAt = failing;
        vdrive::DriveEnvironment environment;
        environment.syncFile = log.function();
        PathDrive f(Path::Api, "medium = cd-r\n", environment);
        Host& host = *f.host;
        ASSERT_EQ(startSessionAtOnce(host, {300}, true).sense(), "GOOD");
        ASSERT_EQ(writeLeadIn(host, kLeadInStart, rwBlocks(cdTextPacks("A", "B", {"C"}, {"D"}))).sense(), "GOOD");
        ASSERT_EQ(writeAudio(host, -150, 300).sense(), "GOOD");
        EXPECT_EQ(host.synchronizeCache().sense(), "03/0C/00");
        for (const char* name : {"disc-001.bin", "disc-001.cue", "disc-001.cdt", "disc-001.bin.part"})
            EXPECT_FALSE(std::filesystem::exists(f.file(name))) << name;
        EXPECT_NE(f.report().find("outcome = failed"), std::string::npos) << f.report();
    }
}

} // namespace
