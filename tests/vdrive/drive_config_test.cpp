/*
 * Checks the vdrive.ini reader: every key of a drive section and the value it yields, a missing
 * file giving no drive and no error, the line and message for each kind of bad input, and where
 * the configuration file and writable directory are looked for. Files are written into a fresh
 * temporary folder and read with loadDriveConfigs, while error texts are parsed straight from
 * strings with parseDriveConfigs and a display name. An error always leaves the drive list empty,
 * so one bad line disables every drive in the file.
 */
#include "vdrive/drive_config.h"

#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "support/temp_dir.h"

namespace {

using vdrive::MediumKind;

TEST(DriveConfig, ReadsEveryKeyOfADriveSection)
{
    testsupport::TempDir dir;
    const auto file = dir / "vdrive.ini";
    // Key values show the accepted spellings: booleans as yes/no/on, a quoted product, hex sense
    // bytes in either case, repeat words in either case, comma- or space-separated lists. Keys
    // with no repeat word take the default, as write_error_lba does.
    testsupport::writeFile(file, "; two drives\n"
                                 "[Recorder A]\n"
                                 "vendor = ACME\n"
                                 "product = \"CD-RW 8000\"\n"
                                 "revision = 2.1\n"
                                 "writer = yes\n"
                                 "medium = cd-rw\n"
                                 "capacity = 74\n"
                                 "lead_in_start = 97:24:00\n"
                                 "last_lead_out_start = 20:00:00\n"
                                 "write_modes = raw\n"
                                 "raw_block_types = 3, 2\n"
                                 "image_folder = out\n"
                                 "name_pattern = disc-{n}\n"
                                 "image_recorder = on\n"
                                 "speed = 16\n"
                                 "buffer_kb = 512\n"
                                 "busy_cue_sheet = 2\n"
                                 "busy_write = 3\n"
                                 "busy_after_blank = 4\n"
                                 "busy_after_lead_out = 5\n"
                                 "busy_ascq = 7\n"
                                 "write_error_lba = 1200\n"
                                 "read_error_lba = -20 always\n"
                                 "corrupt_read_lba = 7 once\n"
                                 "sync_cache_fault = 03/0c/00\n"
                                 "after_writes_fault = 02/3A/00 ALWAYS\n"
                                 "blank_poll_fault = 03/51/00\n"
                                 "min_track_seconds = 4\n"
                                 "cd_text_checks = no\n"
                                 "refuse_speeds = 8 12\n"
                                 "not_blank = no\n"
                                 "\n"
                                 "[Reader]\n"
                                 "writer = no\n"
                                 "medium = image\n"
                                 "image = /discs/album.cue\n");
    // Sections come back in file order, so drives[0] is [Recorder A] and drives[1] is [Reader].
    auto load = vdrive::loadDriveConfigs(file);
    ASSERT_FALSE(load.error);
    ASSERT_EQ(load.drives.size(), 2u);
    const auto& a = load.drives[0];
    EXPECT_EQ(a.name, "Recorder A");
    EXPECT_EQ(a.vendor, "ACME");
    EXPECT_EQ(a.product, "CD-RW 8000");
    EXPECT_EQ(a.revision, "2.1");
    // The medium word cd-rw maps to a blank rewritable disc, and image below maps to a pressed
    // disc read from the named file.
    EXPECT_EQ(a.medium.kind, MediumKind::BlankCdRw);
    EXPECT_EQ(a.medium.capacityMinutes, 74);
    EXPECT_EQ(a.medium.leadInStart, (vdrive::Msf{97, 24, 0}));
    EXPECT_EQ(a.medium.lastPossibleLeadOutStart(), (vdrive::Msf{20, 0, 0}));
    // write_modes = raw turns raw on and session-at-once off: the mode list replaces the drive's
    // modes rather than adding to them.
    EXPECT_FALSE(a.sessionAtOnce);
    EXPECT_TRUE(a.raw);
    // The list "3, 2" becomes a set, so order and duplicates do not matter.
    EXPECT_EQ(a.rawBlockTypes, (std::set<int>{2, 3}));
    // A relative image_folder is resolved against the folder holding vdrive.ini, not the working
    // directory.
    EXPECT_EQ(a.imageFolder, dir.path() / "out");
    EXPECT_EQ(a.namePattern, "disc-{n}");
    EXPECT_TRUE(a.imageRecorder);
    EXPECT_EQ(a.speed, 16);
    // buffer_kb is in units of 1024 bytes: 512 gives 524288.
    EXPECT_EQ(a.bufferBytes, 512u * 1024u);
    EXPECT_EQ(a.faults.busyCueSheet, 2);
    EXPECT_EQ(a.faults.busyWrite, 3);
    EXPECT_EQ(a.faults.busyAfterBlank, 4);
    EXPECT_EQ(a.faults.busyAfterLeadOut, 5);
    EXPECT_EQ(a.faults.busyAscq, 7);
    ASSERT_TRUE(a.faults.writeError && a.faults.readError && a.faults.corruptRead);
    EXPECT_EQ(a.faults.writeError->lba, 1200);
    // write_error_lba = 1200 carried no repeat word, so it fires once.
    EXPECT_EQ(a.faults.writeError->repeat, vdrive::Repeat::Once);
    EXPECT_EQ(a.faults.readError->lba, -20);
    EXPECT_EQ(a.faults.readError->repeat, vdrive::Repeat::Always);
    EXPECT_EQ(a.faults.corruptRead->lba, 7);
    ASSERT_TRUE(a.faults.syncCache && a.faults.afterWrites && a.faults.blankPoll);
    EXPECT_EQ(a.faults.syncCache->sense, (vdrive::Sense{0x3, 0x0C, 0x00}));
    EXPECT_EQ(a.faults.afterWrites->repeat, vdrive::Repeat::Always);
    EXPECT_EQ(a.faults.blankPoll->sense, (vdrive::Sense{0x3, 0x51, 0x00}));
    EXPECT_EQ(a.minTrackSeconds, 4);
    EXPECT_FALSE(a.cdTextChecks);
    EXPECT_EQ(a.faults.refusedSpeeds, (std::set<int>{8, 12}));
    // The state file sits in the image folder and is named after the section, here out/Recorder
    // A.state.
    EXPECT_EQ(a.stateFile(), dir.path() / "out" / "Recorder A.state");

    const auto& r = load.drives[1];
    EXPECT_FALSE(r.writer);
    EXPECT_EQ(r.medium.kind, MediumKind::PressedDisc);
    EXPECT_EQ(r.medium.image, std::filesystem::path("/discs/album.cue"));
    // Without image_folder the drive uses an images folder beside vdrive.ini.
    EXPECT_EQ(r.imageFolder, dir.path() / "images");
    // Without last_lead_out_start a pressed disc reports 79:59:74.
    EXPECT_EQ(r.medium.lastPossibleLeadOutStart(), (vdrive::Msf{79, 59, 74}));
}

// An absent file is the normal first-run case, so it is not an error.
TEST(DriveConfig, AMissingFileConfiguresNoDriveWithoutError)
{
    testsupport::TempDir dir;
    auto load = vdrive::loadDriveConfigs(dir / "vdrive.ini");
    EXPECT_FALSE(load.error);
    EXPECT_TRUE(load.drives.empty());
}

TEST(DriveConfig, ABadFileNamesItsLineAndGivesNoDrive)
{
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // Each case isolates one rule: section names compare without case, vendor has a length limit,
    // capacity and MSF fields have ranges, only one write mode may be given, sense bytes need two
    // hex digits each and may not all be zero, and the repeat word is once or always.
    const Case cases[] = {
        {"[A]\nspeed = fast\n", 2, "vdrive.ini, line 2: bad value in \"speed = fast\""},
        {"[A]\n\ncolour = red\n", 3, "vdrive.ini, line 3: unknown key \"colour\""},
        {"vendor = X\n[A]\n", 1, "vdrive.ini, line 1: \"vendor\" is outside a drive section"},
        {"[A]\n[a]\n", 2, "vdrive.ini, line 2: the drive [a] is configured twice"},
        {"[A]\njust words\n", 2, "vdrive.ini, line 2: cannot understand \"just words\""},
        {"[A]\nvendor = MUCHTOOLONG\n", 2, "vdrive.ini, line 2: bad value in \"vendor = MUCHTOOLONG\""},
        {"[A]\nmedium = image\n", 1, "vdrive.ini, line 1: the drive [A] needs an image for its medium"},
        {"[A]\ncapacity = 77\n", 2, "vdrive.ini, line 2: bad value in \"capacity = 77\""},
        {"[A]\nlead_in_start = 97:60:00\n", 2, "vdrive.ini, line 2: bad value in \"lead_in_start = 97:60:00\""},
        {"[A]\nwrite_modes = sao, tao\n", 2, "vdrive.ini, line 2: bad value in \"write_modes = sao, tao\""},
        {"[A]\nsync_cache_fault = 3/0C/00\n", 2, "vdrive.ini, line 2: bad value in \"sync_cache_fault = 3/0C/00\""},
        {"[A]\nsync_cache_fault = 00/00/00\n", 2, "vdrive.ini, line 2: bad value in \"sync_cache_fault = 00/00/00\""},
        {"[A]\nread_error_lba = 12 twice\n", 2, "vdrive.ini, line 2: bad value in \"read_error_lba = 12 twice\""},
    };
    // describeConfigError builds its text through this lookup, prefixing the display name passed
    // to parseDriveConfigs.
    base::TextLookup texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto load = vdrive::parseDriveConfigs(c.text, "vdrive.ini");
        ASSERT_TRUE(load.error);
        EXPECT_TRUE(load.drives.empty());
        EXPECT_EQ(load.error->line, c.line);
        EXPECT_EQ(vdrive::describeConfigError(*load.error, texts), c.message);
    }
}

TEST(DriveConfig, TheConfigurationDirectoryFollowsTheOverrides)
{
    // Given a directory, the configuration file is vdrive.ini inside it.
    EXPECT_EQ(vdrive::defaultConfigFile(std::filesystem::path("/given")), std::filesystem::path("/given/vdrive.ini"));
    ::setenv("SONATRIX_CONFIG_DIR", "/from/env", 1);
    // SONATRIX_CONFIG_DIR overrides the writable directory; it is removed again so later tests in
    // the same process see the default.
    EXPECT_EQ(vdrive::writableConfigDir(), std::filesystem::path("/from/env"));
    ::unsetenv("SONATRIX_CONFIG_DIR");
}

} // namespace
