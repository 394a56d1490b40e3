// Reading a loaded audio disc image: READ TOC in both address forms, every
// audio read command, PLAY AUDIO(12), the information commands, INQUIRY and
// the capabilities page; and what the drive answers to commands it lacks.
#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "drive_fixture.h"
#include "vdrive/cue_image_loader.h"

namespace {

using namespace mmctest;

// Three tracks: 1 at LBA 0, 2 with a pre-gap from 225 and index 1 at 375,
// 3 at 750; 1,000 sectors.
void writeImage(const testsupport::TempDir& dir)
{
    Bytes audio = audioFor(0, 1000);
    testsupport::writeFile(dir / "album.bin", std::string(audio.begin(), audio.end()));
    testsupport::writeFile(dir / "album.cue", "TITLE \"Album\"\n"
                                              "FILE \"album.bin\" BINARY\n"
                                              "  TRACK 01 AUDIO\n"
                                              "    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n"
                                              "    FLAGS DCP\n"
                                              "    INDEX 00 00:03:00\n"
                                              "    INDEX 01 00:05:00\n"
                                              "  TRACK 03 AUDIO\n"
                                              "    INDEX 01 00:10:00\n");
}

// Writes the image into the fixture's dir and sets it as a pressed disc before start(), so the
// drive comes up with the medium loaded.
struct LoadedDrive : DriveFixture {
    LoadedDrive()
    {
        writeImage(dir);
        config.medium.kind = vdrive::MediumKind::PressedDisc;
        config.medium.image = dir / "album.cue";
        start();
    }
};

TEST(ReadCommands, ReadTocInLbaAndMsfForm)
{
    LoadedDrive f;
    Host& host = *f.host;
    Answer lba = host.in(cdbReadToc(false, 0, 804), 804);
    ASSERT_TRUE(lba.good()) << lba.sense();
    // Length 34 counts the two header bytes after the length field plus four 8-byte descriptors:
    // three tracks and the lead-out.
    EXPECT_EQ(lba.data, (Bytes{0, 34, 1, 3,                          //
                               0, 0x10, 1, 0, 0, 0, 0, 0,            // track 1 at 0
                               0, 0x12, 2, 0, 0, 0, 0x01, 0x77,      // track 2 at 375, copy permitted
                               0, 0x10, 3, 0, 0, 0, 0x02, 0xEE,      // track 3 at 750
                               0, 0x10, 0xAA, 0, 0, 0, 0x03, 0xE8})); // lead-out at 1,000
    Answer msf = host.in(cdbReadToc(true, 0, 804), 804);
    ASSERT_TRUE(msf.good());
    // MSF addresses are LBA + 150: 00:02:00 is 0, 00:07:00 is 375, 00:12:00 is 750 and 00:15:25
    // (15 * 75 + 25 = 1150) is 1,000.
    EXPECT_EQ(Bytes(msf.data.begin() + 8, msf.data.begin() + 12), (Bytes{0, 0, 2, 0}));
    EXPECT_EQ(Bytes(msf.data.begin() + 16, msf.data.begin() + 20), (Bytes{0, 0, 7, 0}));
    EXPECT_EQ(Bytes(msf.data.begin() + 24, msf.data.begin() + 28), (Bytes{0, 0, 12, 0}));
    EXPECT_EQ(Bytes(msf.data.begin() + 32, msf.data.begin() + 36), (Bytes{0, 0, 15, 25}));

    Answer fromTwo = host.in(cdbReadToc(false, 2, 804), 804);
    // Starting at track 2 leaves tracks 2 and 3 and the lead-out: a 4-byte header and three
    // descriptors.
    EXPECT_EQ(fromTwo.data.size(), 4u + 3 * 8);
    Answer leadOutOnly = host.in(cdbReadToc(false, 0xAA, 804), 804);
    // 0xAA asks for the lead-out alone; the header still names tracks 1 to 3.
    EXPECT_EQ(leadOutOnly.data, (Bytes{0, 10, 1, 3, 0, 0x10, 0xAA, 0, 0, 0, 0x03, 0xE8}));
    // The disc has no track 4, so the starting track is an invalid field.
    EXPECT_EQ(host.in(cdbReadToc(false, 4, 804), 804).sense(), "05/24/00");
    Answer shortBuffer = host.in(cdbReadToc(false, 0, 12), 804);
    // The CDB's allocation length of 12 cuts the data to the header and one descriptor, although
    // the host offers 804 bytes.
    EXPECT_EQ(shortBuffer.data.size(), 12u);
    EXPECT_EQ(shortBuffer.data[1], 34); // the full length is still announced
}

TEST(ReadCommands, EveryAudioReadFormReturnsTheSectors)
{
    LoadedDrive f;
    Host& host = *f.host;
    // Blocks 374 and 375 straddle track 2's INDEX 01 at 375, so every form must read across it.
    const Bytes expected = audioFor(374, 2);
    // READ(10) reads audio sectors once a block descriptor chose 2,352 bytes.
    EXPECT_EQ(host.in(cdbRead10(374, 2), 2 * 2352).sense(), "05/64/00");
    ASSERT_EQ(host.selectBlockLength(2352).sense(), "GOOD");
    for (const Bytes& cdb : {cdbReadCd(374, 2), cdbRead10(374, 2), cdbReadNec(374, 2), cdbReadPlextor(374, 2),
                             cdbReadCdMsf(374, 2)}) {
        // The opcode names the failing form in the trace.
        SCOPED_TRACE(static_cast<int>(cdb[0]));
        Answer a = host.in(cdb, 2 * 2352);
        ASSERT_TRUE(a.good()) << a.sense();
        EXPECT_EQ(a.data, expected);
        // The MSF command is built anew at 999 instead of being patched like the others.
        Bytes past = cdb[0] == 0xB9 ? cdbReadCdMsf(999, 2) : cdb;
        if (cdb[0] != 0xB9) {
            past[5] = 0xE7; // LBA 999, two blocks: past the lead-out
            past[4] = 0x03;
        }
        EXPECT_EQ(host.in(past, 2 * 2352).sense(), "05/21/00");
        // A host buffer that cannot take the whole transfer is refused, never half filled.
        EXPECT_EQ(host.in(cdb, 2352).sense(), "05/24/00");
    }
    Bytes mode1 = cdbReadCd(0, 1);
    mode1[1] = 2 << 2; // expected sector type: mode 1
    // Every sector of this disc is audio, so asking for mode 1 fails the sector type check.
    EXPECT_EQ(host.in(mode1, 2352).sense(), "05/64/00");
    // 375 + 625 = 1,000 ends exactly at the lead-out and plays; one block more runs past it.
    EXPECT_EQ(host.none(cdbPlayAudio12(375, 625)).sense(), "GOOD");
    EXPECT_EQ(host.none(cdbPlayAudio12(375, 626)).sense(), "05/21/00");
}

TEST(ReadCommands, TheCdTextOfALoadedImageComesFromItsCdtOrItsCue)
{
    // Titles and performers in the cue become packs of block 0.
    {
        testsupport::TempDir dir;
        Bytes audio = audioFor(0, 600);
        testsupport::writeFile(dir / "a.bin", std::string(audio.begin(), audio.end()));
        testsupport::writeFile(dir / "a.cue", "TITLE \"Album\"\nPERFORMER \"Band\"\nFILE \"a.bin\" BINARY\n"
                                              "  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"A\"\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    PERFORMER \"B\"\n    INDEX 01 00:04:00\n");
        DriveFixture f;
        f.config.medium.kind = vdrive::MediumKind::PressedDisc;
        f.config.medium.image = dir / "a.cue";
        f.start();
        // READ TOC format 5 with 4,096 bytes allowed. The answer is a 4-byte header followed by
        // the packs.
        Answer text = f.host->in(Bytes{0x43, 0x02, 0x05, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
        ASSERT_TRUE(text.good()) << text.sense();
        std::string packs;
        // The drive's packs must match byte for byte those cdTextPacks builds for the album and
        // its two tracks.
        for (const auto& p : cdTextPacks("Album", "Band", {"One", "Two"}, {"A", "B"}))
            packs.append(p.begin(), p.end());
        EXPECT_EQ(std::string(text.data.begin() + 4, text.data.end()), packs);
    }
    // A CDTEXTFILE is given as it is; a disc without CD-TEXT has only the header.
    {
        LoadedDrive f;
        // 36 bytes are two 18-byte packs, returned unchanged. The length 38 below is those 36 plus
        // the two bytes after the length field.
        testsupport::writeFile(f.dir / "album.cdt", std::string(36, '\x8F'));
        testsupport::writeFile(f.dir / "plain.cue", "FILE \"album.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        std::string cue = testsupport::readFile(f.dir / "album.cue");
        // The CDTEXTFILE line goes in front of the existing cue, so the same tracks load with the
        // .cdt beside them.
        testsupport::writeFile(f.dir / "texts.cue", "CDTEXTFILE \"album.cdt\"\n" + cue);
        // insertImage gives an empty result on success and an error otherwise.
        ASSERT_FALSE(f.drive->insertImage(f.dir / "texts.cue"));
        f.host->testUnitReady();
        Answer text = f.host->in(Bytes{0x43, 0x02, 0x05, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
        Bytes expected{0, 38, 0, 0};
        expected.insert(expected.end(), 36, 0x8F);
        EXPECT_EQ(text.data, expected);
        ASSERT_FALSE(f.drive->insertImage(f.dir / "plain.cue"));
        // The plain cue has no CD-TEXT, so only the header remains, with length 2.
        EXPECT_EQ(f.host->in(Bytes{0x43, 0x02, 0x05, 0, 0, 0, 0, 0x10, 0, 0}, 4096).data, (Bytes{0, 2, 0, 0}));
    }
}

TEST(ReadCommands, InformationAboutAPressedDisc)
{
    LoadedDrive f;
    Host& host = *f.host;
    Answer disc = host.in(cdbReadDiscInformation(34), 34);
    ASSERT_TRUE(disc.good());
    EXPECT_EQ(disc.data[2], 0x0E); // complete disc and session, not erasable
    EXPECT_EQ(disc.data[6], 3);
    EXPECT_EQ(Bytes(disc.data.begin() + 17, disc.data.begin() + 24), Bytes(7, 0xFF));

    Answer track = host.in(cdbReadTrackInformation(1, 2, 36), 36);
    ASSERT_TRUE(track.good());
    // Track 2's start, 0x177 = 375, is its INDEX 01, not the pre-gap at 225. The 375 at bytes
    // 24-27 is the stretch from there up to track 3 at 750.
    EXPECT_EQ(track.data[2], 2);
    EXPECT_EQ(Bytes(track.data.begin() + 8, track.data.begin() + 12), (Bytes{0, 0, 0x01, 0x77}));
    EXPECT_EQ(Bytes(track.data.begin() + 24, track.data.begin() + 28), (Bytes{0, 0, 0x01, 0x77}));
    EXPECT_EQ(track.data[6] & 0x40, 0); // not blank
    // Track number 0xFF is refused as an invalid field.
    EXPECT_EQ(host.in(cdbReadTrackInformation(1, 0xFF, 36), 36).sense(), "05/24/00");
}

TEST(ReadCommands, InquiryAndCapabilitiesDescribeTheConfiguredModel)
{
    // The same model is run once as a writer and once as a reader.
    for (bool writer : {true, false}) {
        DriveFixture f;
        f.config.vendor = "ACME";
        f.config.product = "Burner";
        f.config.revision = "7";
        f.config.writer = writer;
        f.start();
        Answer inquiry = f.host->in(cdbInquiry(100), 100);
        ASSERT_TRUE(inquiry.good());
        // The standard 36 bytes come back although 100 are allowed.
        ASSERT_EQ(inquiry.data.size(), 36u);
        EXPECT_EQ(inquiry.data[0], 0x05);
        // Vendor, product and revision are padded with spaces to 8, 16 and 4 characters: "Burner"
        // takes ten spaces.
        EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.end()), "ACME    Burner          7   ");
        Answer caps = f.host->in(cdbModeSense(0x2A, 140), 140);
        ASSERT_TRUE(caps.good());
        // The mode page starts after the 8-byte header; masking with 0x3F drops the top two bits
        // of the page code byte.
        EXPECT_EQ(caps.data[8] & 0x3F, 0x2A);
        // Bit 0 of the page's byte 3 follows the writer setting.
        EXPECT_EQ(caps.data[8 + 3] & 0x01, writer ? 1 : 0);
        // Only the writer answers for page 0x05.
        EXPECT_EQ(f.host->in(cdbModeSense(0x05, 164), 164).sense(), writer ? "GOOD" : "05/24/00");
        EXPECT_EQ(f.host->sendCueSheet(simpleCueSheet({300}, false)).sense(), writer ? "GOOD" : "05/20/00"); // session-at-once is the default write type
    }
}

TEST(ReadCommands, CommandsTheDriveLacksAreInvalidOpcodes)
{
    DriveFixture f;
    f.start();
    // Each opcode is sent as a 12-byte CDB of zeros with no data phase.
    for (std::uint8_t op : {0x44, 0xA8, 0xAD, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(op));
        Bytes cdb(12, 0);
        cdb[0] = op;
        EXPECT_EQ(f.host->none(cdb).sense(), "05/20/00");
    }
}

TEST(ReadCommands, AMalformedCueGivesAClearErrorAndNoMedium)
{
    struct Case {
        const char* cue;
        const char* message;
    };
    const Case cases[] = {
        {"FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
         "bad.cue, line 2: only AUDIO tracks can be read: TRACK 01 MODE1/2352"},
        {"FILE \"a.bin\" OGG\n",
         "bad.cue, line 1: unknown FILE type (BINARY, MOTOROLA, WAVE, AIFF, FLAC or MP3): FILE \"a.bin\" OGG"},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"b.bin\" BINARY\n",
         "bad.cue, line 4: cannot open the binary file"},
        {"FILE \"a.bin\" BINARY\nTRACK 02 AUDIO\n", "bad.cue, line 2: track numbers must run 1, 2, 3...: TRACK 02 AUDIO"},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
         "bad.cue, line 5: index times must increase: INDEX 01 00:01:00"},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", "bad.cue, line 2: track 1 has no INDEX 01"},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nSPIN 33\n", "bad.cue, line 3: unknown cue command \"SPIN\""},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nPREGAP 00:02:00\n",
         "bad.cue, line 4: malformed line \"PREGAP 00:02:00\""},
        {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nPOSTGAP 00:02:00\nINDEX 01 00:00:00\n",
         "bad.cue, line 3: malformed line \"POSTGAP 00:02:00\""},
        {"FILE \"missing.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "cannot open the binary file"},
    };
    base::TextLookup texts;
    // Every case gets a fresh fixture with an a.bin of ten silent sectors; b.bin and missing.bin
    // are never written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cue);
        DriveFixture f;
        testsupport::writeFile(f.dir / "a.bin", std::string(2352 * 10, '\0'));
        testsupport::writeFile(f.dir / "bad.cue", c.cue);
        f.start();
        // A failed insert leaves no medium, so TEST UNIT READY answers medium not present.
        auto error = f.drive->insertImage(f.dir / "bad.cue");
        ASSERT_TRUE(error);
        std::string message = vdrive::describeImageError(*error, texts);
        // Only a substring is checked, so the last case matches whatever prefix names the cue.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(f.drive->status().medium, vdrive::MediumKind::None);
        EXPECT_EQ(f.host->testUnitReady().sense(), "02/3A/00");
    }
}

} // namespace
