// The commands and states an MMC-3 host expects of a recorder, the reads as
// a drive does them, and CDBs refused as MMC says, through the drive's API
// and through the ASPI manager.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "path_fixture.h"

namespace {

using namespace mmctest;

// Parameterized on Path, so every test here runs once through the drive's API and once through the
// ASPI manager.
class Commands : public ThroughBothPaths {};

// A written two-track disc: tracks of 300 and 450 blocks with CD-TEXT.
void burnTwoTracks(Host& host)
{
    // The steps must come in this order: the session-at-once setup, then the lead-in, then 750
    // blocks of audio starting at -150 to cover the pregap before track 1, then SYNCHRONIZE CACHE
    // to finish the disc.
    ASSERT_EQ(startSessionAtOnce(host, {300, 450}, true).sense(), "GOOD");
    ASSERT_EQ(writeLeadIn(host, -11634, rwBlocks(cdTextPacks("Album", "Band", {"One", "Two"}, {"A", "B"}))).sense(),
              "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 750).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
}

Bytes cdb10(std::uint8_t op, std::initializer_list<std::pair<int, int>> bytes, int allocation = 0)
{
    // Bytes 7–8 hold the allocation length big-endian, so 200 gives 0x00 and 0xC8; the (index,
    // value) pairs are written afterwards and can override any byte, including those two.
    Bytes c(10, 0);
    c[0] = op;
    c[7] = static_cast<std::uint8_t>(allocation >> 8);
    c[8] = static_cast<std::uint8_t>(allocation);
    for (auto [at, value] : bytes)
        c[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
    return c;
}

TEST_P(Commands, ReservedBitsLinkAndLunAreRefused)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    struct Case {
        const char* what;
        Bytes cdb;
        const char* sense;
    };
    // Sense strings read key/ASC/ASCQ: 05/24/00 is an invalid field in the CDB and 05/25/00 an
    // unsupported logical unit. The vendor-specific top bits of the control byte and the Immed bit
    // of SYNCHRONIZE CACHE are accepted.
    const Case cases[] = {
        {"TEST UNIT READY, byte 2", {0x00, 0, 0x01, 0, 0, 0}, "05/24/00"},
        {"TEST UNIT READY, link bit", {0x00, 0, 0, 0, 0, 0x01}, "05/24/00"},
        {"TEST UNIT READY, NACA bit", {0x00, 0, 0, 0, 0, 0x04}, "05/24/00"},
        {"TEST UNIT READY, vendor bits", {0x00, 0, 0, 0, 0, 0xC0}, "GOOD"},
        {"TEST UNIT READY, LUN 1", {0x00, 0x20, 0, 0, 0, 0}, "05/25/00"},
        {"READ DISC INFORMATION, byte 3", cdb10(0x51, {{3, 0x80}}, 34), "05/24/00"},
        {"SYNCHRONIZE CACHE, byte 6", cdb10(0x35, {{6, 0x01}}), "05/24/00"},
        {"SYNCHRONIZE CACHE, Immed", cdb10(0x35, {{1, 0x02}}), "GOOD"},
        {"MODE SENSE, subpage of page 05h", cdb10(0x5A, {{2, 0x05}, {3, 0x01}}, 60), "05/24/00"},
        {"GET EVENT STATUS, asynchronous", cdb10(0x4A, {{4, 0x10}}, 8), "05/24/00"},
        {"GET CONFIGURATION, RT 3", cdb10(0x46, {{1, 0x03}}, 8), "05/24/00"},
        {"READ CAPACITY, an address without PMI", cdb10(0x25, {{5, 0x01}}), "05/24/00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reads up to 64 bytes, whatever allocation length its own CDB carries.
        EXPECT_EQ(f.host->in(c.cdb, 64).sense(), c.sense);
    }
    // INQUIRY of another logical unit tells that none is there.
    Answer other = f.host->in(Bytes{0x12, 0x20, 0, 0, 36, 0}, 36);
    ASSERT_TRUE(other.good());
    EXPECT_EQ(other.data.at(0), 0x7F);
}

TEST_P(Commands, UnitAttentionAndRequestSense)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    // The power-on attention went to the first command; REQUEST SENSE after
    // an autosensed refusal has nothing to add.
    EXPECT_EQ(host.in(cdbReadToc(false, 0, 12), 12).sense(), "05/24/00");
    // REQUEST SENSE for 18 bytes: byte 2 holds the sense key and bytes 12–13 hold ASC and ASCQ,
    // all zero here because the refusal above already delivered its sense.
    Answer sense = host.in(Bytes{0x03, 0, 0, 0, 18, 0}, 18);
    ASSERT_TRUE(sense.good());
    EXPECT_EQ(Bytes(sense.data.begin() + 12, sense.data.begin() + 14), (Bytes{0, 0}));
    EXPECT_EQ(sense.data.at(2), 0);

    // Another process inserts a disc: the first command after it learns so.
    auto load = vdrive::loadDriveConfigs(f.dir / "vdrive.ini");
    // Inserts through a second VirtualDrive built from the same configuration, as a separate
    // process would.
    vdrive::VirtualDrive(load.drives.at(0)).insertBlank(vdrive::MediumKind::BlankCdRw);
    Answer event = host.in(cdb10(0x4A, {{1, 0x01}, {4, 0x10}}, 8), 8);
    ASSERT_TRUE(event.good()) << event.sense(); // events are told without a UNIT ATTENTION
    EXPECT_EQ(event.data, (Bytes{0, 6, 0x04, 0x10, 0x02, 0x02, 0, 0})); // media class: new media, present
    // 06/28/00 is the medium-change unit attention; it is reported to one command only, so
    // repeating the same command gives GOOD.
    EXPECT_EQ(host.in(cdbReadDiscInformation(34), 34).sense(), "06/28/00");
    EXPECT_EQ(host.in(cdbReadDiscInformation(34), 34).sense(), "GOOD");
    Answer quiet = host.in(cdb10(0x4A, {{1, 0x01}, {4, 0x10}}, 8), 8);
    EXPECT_EQ(quiet.data.at(4), 0); // no change since
}

TEST_P(Commands, GetConfigurationNamesTheProfilesAndFeatures)
{
    PathDrive f(GetParam(), "medium = cd-rw\n");
    // RT 0 from starting feature 0 returns every feature; the descriptors follow the 8-byte
    // header.
    Answer all = f.host->in(cdb10(0x46, {}, 200), 200);
    ASSERT_TRUE(all.good());
    // Header: length, current profile CD-RW; then the profile list.
    EXPECT_EQ(Bytes(all.data.begin() + 6, all.data.begin() + 8), (Bytes{0x00, 0x0A}));
    // Feature 0000 with additional length 12, that is, three 4-byte profile descriptors: 000A
    // flagged current, then 0009 and 0008.
    EXPECT_EQ(Bytes(all.data.begin() + 8, all.data.begin() + 24),
              (Bytes{0x00, 0x00, 0x03, 12, 0x00, 0x0A, 1, 0, 0x00, 0x09, 0, 0, 0x00, 0x08, 0, 0}));
    std::vector<int> features;
    // Each descriptor is 4 bytes plus the additional length in its byte 3, so the loop steps from
    // one feature code to the next starting at byte 8.
    for (std::size_t at = 8; at + 4 <= all.data.size(); at += 4u + all.data[at + 3])
        features.push_back(all.data[at] << 8 | all.data[at + 1]);
    EXPECT_EQ(features, (std::vector<int>{0x0000, 0x0001, 0x0002, 0x0003, 0x001E, 0x002E, 0x0103, 0x0107}));
    // One feature: CD Mastering, current with a blank in the tray: BUF, SAO, raw, test write, CD-RW, R-W.
    Answer mastering = f.host->in(cdb10(0x46, {{1, 0x02}, {3, 0x2E}}, 40), 40);
    ASSERT_TRUE(mastering.good());
    EXPECT_EQ(Bytes(mastering.data.begin() + 8, mastering.data.begin() + 13), (Bytes{0x00, 0x2E, 0x01, 4, 0x6F}));
}

TEST_P(Commands, StatusOfTheMechanismTheBufferAndTheDisc)
{
    PathDrive f(GetParam(), "medium = cd-r\nbuffer_kb = 1024\n");
    Host& host = *f.host;
    Answer mechanism = host.in(Bytes{0xBD, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}, 8);
    ASSERT_TRUE(mechanism.good());
    EXPECT_EQ(mechanism.data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    Answer buffer = host.in(cdb10(0x5C, {}, 12), 12);
    EXPECT_EQ(buffer.data, (Bytes{0, 10, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0})); // 1 MiB, all of it free
    Answer blocks = host.in(cdb10(0x5C, {{1, 1}}, 12), 12);
    // 1 MiB divided by 2352 is 445.8, rounded down to 445 whole blocks, which is 0x01BD.
    EXPECT_EQ(Bytes(blocks.data.begin() + 8, blocks.data.end()), (Bytes{0, 0, 0x01, 0xBD})); // 445 blocks
    Answer blankCapacity = host.in(cdb10(0x25, {}), 8);
    // On a blank disc the last block is 0 and the block length is 0x800, that is 2048.
    EXPECT_EQ(blankCapacity.data, (Bytes{0, 0, 0, 0, 0, 0, 0x08, 0}));
    Answer atip = host.in(Bytes{0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 28, 0}, 28);
    ASSERT_TRUE(atip.good());
    EXPECT_EQ(Bytes(atip.data.begin() + 8, atip.data.begin() + 15), (Bytes{97, 26, 66, 0, 79, 59, 74}));
    EXPECT_EQ(atip.data.at(6) & 0x40, 0); // a CD-R

    burnTwoTracks(host);
    // The two tracks hold 300 + 450 = 750 blocks, so the last address is 749, which is 0x2ED.
    Answer capacity = host.in(cdb10(0x25, {}), 8);
    EXPECT_EQ(capacity.data, (Bytes{0, 0, 0x02, 0xED, 0, 0, 0x08, 0})); // last block 749
    // Nothing is open any more: CLOSE TRACK/SESSION has nothing to close.
    EXPECT_EQ(host.none(cdb10(0x5B, {{2, 0x02}})).sense(), "GOOD");
}

TEST_P(Commands, TheFullTocAndTheCdTextOfAWrittenDisc)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    burnTwoTracks(host);
    host.testUnitReady();
    // Format 2 asks for the full TOC; the allocation length 0x0324 is 804 bytes.
    Answer full = host.in(Bytes{0x43, 0x02, 0x02, 0, 0, 0, 0, 0x03, 0x24, 0}, 804);
    ASSERT_TRUE(full.good()) << full.sense();
    // The length 57 is 2 + five 11-byte descriptors (A0, A1, A2, track 1, track 2). MSF times
    // include the 150-block offset: track 1 at 0:02:00 is 150 − 150 = 0, track 2 at 0:06:00 is 450
    // − 150 = 300, and the lead-out at 0:12:00 is 900 − 150 = 750.
    EXPECT_EQ(full.data, (Bytes{0, 57, 1, 1,
                                1, 0x10, 0, 0xA0, 0, 0, 0, 0, 1, 0, 0,
                                1, 0x10, 0, 0xA1, 0, 0, 0, 0, 2, 0, 0,
                                1, 0x10, 0, 0xA2, 0, 0, 0, 0, 0, 12, 0,
                                1, 0x10, 0, 1, 0, 0, 0, 0, 0, 2, 0,
                                1, 0x10, 0, 2, 0, 0, 0, 0, 0, 6, 0}));
    // Format 5 returns the CD-TEXT packs behind a 4-byte header.
    Answer text = host.in(Bytes{0x43, 0x02, 0x05, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
    ASSERT_TRUE(text.good());
    std::string packs;
    for (const auto& p : cdTextPacks("Album", "Band", {"One", "Two"}, {"A", "B"}))
        packs.append(p.begin(), p.end());
    EXPECT_EQ(std::string(text.data.begin() + 4, text.data.end()), packs);
    // The header's length field counts the packs plus the two bytes that follow the field itself.
    EXPECT_EQ(text.data.at(1), packs.size() + 2);
}

TEST_P(Commands, ModeSelectChangesOnlyWhatIsChangeable)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    // Each MODE SENSE asks for the 8-byte header of the 10-byte command plus the page, so the page
    // itself starts at byte 8.
    auto sense = [&](int page, int length) { return host.in(cdbModeSense(page, 8 + length), 8 + length); };
    Answer recovery = sense(0x01, 12);
    ASSERT_TRUE(recovery.good());
    EXPECT_EQ(Bytes(recovery.data.begin() + 8, recovery.data.end()), (Bytes{0x01, 0x0A, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    Answer caps = sense(0x2A, 22);
    EXPECT_EQ(caps.data.at(8 + 3), 0x07); // writes CD-R and CD-RW, test write
    EXPECT_EQ(caps.data.at(8 + 4) & 0xC0, 0x80); // underrun-free, no multi-session

    auto select = [&](Bytes page) {
        // MODE SELECT sends an 8-byte zeroed header before the page.
        Bytes list(8, 0);
        list.insert(list.end(), page.begin(), page.end());
        return host.out(cdbModeSelect(static_cast<int>(list.size())), list).sense();
    };
    Bytes retries(recovery.data.begin() + 8, recovery.data.end());
    // Byte 3 of page 01h is the read retry count, which the host is allowed to change.
    retries[3] = 9;
    EXPECT_EQ(select(retries), "GOOD");
    EXPECT_EQ(sense(0x01, 12).data.at(8 + 3), 9);
    Bytes correction = retries;
    correction[2] = 0x01; // DCR: not changeable
    // 05/26/00 is an invalid field in the parameter list: a single change to a bit that cannot be
    // changed refuses the whole page.
    EXPECT_EQ(select(correction), "05/26/00");
    Bytes capabilities(caps.data.begin() + 8, caps.data.end());
    EXPECT_EQ(select(capabilities), "GOOD"); // the same page back changes nothing
    capabilities[3] = 0x01;
    EXPECT_EQ(select(capabilities), "05/26/00");
    Bytes subpage = retries;
    // Bit 6 of the page code byte marks the subpage format, which the drive refuses for this page.
    subpage[0] |= 0x40;
    EXPECT_EQ(select(subpage), "05/26/00");
    // Test Write is changeable and honoured: a test write records nothing.
    ASSERT_EQ(host.selectWriteMode(2, 0, true).sense(), "GOOD");
    ASSERT_EQ(host.sendCueSheet(simpleCueSheet({300}, false)).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, 300).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
    // No disc image file is written; only the drive's report notes the test write.
    EXPECT_FALSE(std::filesystem::exists(f.file("disc-001.bin")));
    EXPECT_NE(f.report().find("test_write = 1"), std::string::npos);
}

TEST_P(Commands, ReadsAsADriveReads)
{
    PathDrive f(GetParam(), "medium = cd-r\n");
    Host& host = *f.host;
    burnTwoTracks(host);
    host.testUnitReady();
    // The default block length (2048, as READ CAPACITY showed) cannot read audio blocks, hence
    // 05/64/00; after selecting 2352 the same READ(10) returns the audio.
    EXPECT_EQ(host.in(cdbRead10(10, 2), 2 * 2352).sense(), "05/64/00");
    ASSERT_EQ(host.selectBlockLength(2352).sense(), "GOOD");
    EXPECT_EQ(host.in(cdbRead10(10, 2), 2 * 2352).data, audioFor(10, 2));
    // Bytes 6–7 then read 0x0930, which is 2352.
    EXPECT_EQ(host.in(cdb10(0x25, {}), 8).data.at(6), 0x09); // READ CAPACITY tells the block length chosen
    EXPECT_EQ(host.in(cdbReadCdMsf(300, 3), 3 * 2352).data, audioFor(300, 3));
    // Three blocks are asked for with room for only two, so the whole command is refused.
    EXPECT_EQ(host.in(cdbReadCd(300, 3), 2 * 2352).sense(), "05/24/00"); // a buffer too short is never half filled
    EXPECT_EQ(host.selectBlockLength(1024).sense(), "05/26/00");
}

TEST_P(Commands, MinimumTrackLengthIsTheConfiguredOne)
{
    for (const char* keys : {"", "min_track_seconds = 4\n"}) {
        SCOPED_TRACE(keys);
        PathDrive f(GetParam(), std::string("medium = cd-r\n") + keys);
        // An empty key string leaves the drive's own default minimum in force, and under it a
        // 299-block first track passes.
        bool strict = *keys != 0;
        // 4 s × 75 blocks per second = 300 blocks, so a 299-block track 1 is refused once the
        // minimum is configured.
        EXPECT_EQ(startSessionAtOnce(*f.host, {299, 300}).sense(), strict ? "05/26/00" : "GOOD");
        if (strict) {
            EXPECT_NE(f.report().find("track 1 is shorter than 4 seconds"), std::string::npos) << f.report();
        }
    }
}

// Runs each Commands test with Path::Api and with Path::Aspi.
INSTANTIATE_TEST_SUITE_P(Paths, Commands, testing::Values(Path::Api, Path::Aspi));

} // namespace
