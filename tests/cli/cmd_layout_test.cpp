/*
 * Exercises playlist writing, the toc dry run, a burn to the image recorder, and search, all
 * against one music tree. The fixture builds that tree in a temporary folder: two wave files of 4
 * and 2 seconds, and two MP3s in a subfolder, one with an upper-case extension and only an album
 * tag. Tests compare written playlist files byte for byte and search the toc output, the cue sheet
 * and the search listing. As in the info test, a track's length is one more second than the whole
 * seconds it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_run.h"
#include "support/mp3_fixture.h"
#include "support/wave_fixture.h"

// sonatrix-cli layout save and search, and playlists given to burn and toc.
namespace {

namespace fs = std::filesystem;
using clitest::quoted;
using clitest::runCli;

// Looks only for /dev/sr0 to /dev/sr7. Tests that need the first start to pick the virtual
// recorder skip when any of them exists.
bool machineHasOpticalDrive()
{
    for (int i = 0; i < 8; ++i)
        if (fs::exists("/dev/sr" + std::to_string(i)))
            return true;
    return false;
}

class CliLayout : public ::testing::Test {
protected:
    // One.wav lasts 4 s and Two.wav 2 s; playlists and the cue sheet report them as 5 and 3
    // seconds.
    CliLayout()
    {
        fs::create_directories(dir / "music" / "deep");
        testsupport::writeWaveFile(dir / "music" / "One.wav", {44100, 2, 16, 4 * 44100});
        testsupport::writeWaveFile(dir / "music" / "Two.wav", {44100, 2, 16, 2 * 44100});
        testsupport::writeMp3File(dir / "music" / "deep" / "Song.mp3", {.title = "Love Song", .artist = "Band"});
        testsupport::writeMp3File(dir / "music" / "deep" / "Other.MP3", {.album = "Loud"});
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    testsupport::TempDir dir;
};

TEST_F(CliLayout, SaveWritesTheLayoutOfTheFilesAndPlaylistsStandForTheirEntries)
{
    const clitest::CliRun saved =
        runCli(dir, "layout save " + quoted(file("mix.pls")) + " " + quoted(file("music/Two.wav")) + " "
                        + quoted(file("music/deep/Song.mp3")));
    ASSERT_EQ(saved.status, 0) << saved.output;
    // A file without tags gets "Unknown Artist" and its file name without extension as the title.
    // Two.wav's 2 seconds are written as Length1=3.
    EXPECT_EQ(testsupport::readFile(dir / "mix.pls"),
              "[playlist]\nFile1=" + file("music/Two.wav") + "\nTitle1=Unknown Artist - Two\nLength1=3\nFile2="
                  + file("music/deep/Song.mp3") + "\nTitle2=Band - Love Song\nLength2=5\nNumberOfEntries=2\nVersion=2\n");

    // A relative M3U written by hand, its entries in order, the PLS within it.
    testsupport::writeFile(dir / "music" / "hand.m3u", "#EXTM3U\r\nOne.wav\r\nhttp://radio/live\r\n");
    // The relative entry One.wav is resolved against the playlist's own folder. The http line
    // leaves no entry in the output, and the PLS contributes its two files after it.
    const clitest::CliRun nested = runCli(dir, "layout save " + quoted(file("all.m3u8")) + " "
                                                   + quoted(file("music/hand.m3u")) + " " + quoted(file("mix.pls")));
    ASSERT_EQ(nested.status, 0) << nested.output;
    EXPECT_EQ(testsupport::readFile(dir / "all.m3u8"),
              "#EXTM3U\n#EXTINF:5, Unknown Artist - One\n" + file("music/One.wav")
                  + "\n#EXTINF:3, Unknown Artist - Two\n" + file("music/Two.wav")
                  + "\n#EXTINF:5, Band - Love Song\n" + file("music/deep/Song.mp3") + "\n");

    const clitest::CliRun toc = runCli(dir, "toc " + quoted(file("all.m3u8")));
    ASSERT_EQ(toc.status, 0) << toc.output;
    // The three entries last 5 + 3 + 5 = 13 seconds.
    EXPECT_NE(toc.output.find("total length 00:13:00"), std::string::npos) << toc.output;

    const clitest::CliRun missing = runCli(dir, "toc " + quoted(file("none.m3u")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("Can't open file " + file("none.m3u")), std::string::npos) << missing.output;
    // An output name ending in .txt is refused as a usage error, status 2, before anything is
    // written.
    EXPECT_EQ(runCli(dir, "layout save " + quoted(file("mix.txt")) + " " + quoted(file("music/One.wav"))).status, 2);
    // The folder "gone" does not exist, so creating the playlist fails at run time with status 1,
    // not 2.
    const clitest::CliRun unwritable = runCli(dir, "layout save " + quoted(file("gone/x.m3u")) + " " + quoted(file("music/One.wav")));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("Error while create file"), std::string::npos) << unwritable.output;
}

// An audio CD holds at most 99 tracks; the dry run refuses what a burn refuses.
TEST_F(CliLayout, TocRefusesMoreThan99TracksAsABurnDoes)
{
    // 99 copies of the same file are accepted: duplicates count as separate tracks.
    std::string tracks;
    for (int i = 0; i < 99; ++i)
        tracks += " " + quoted(file("music/Two.wav"));
    const clitest::CliRun full = runCli(dir, "toc" + tracks);
    EXPECT_EQ(full.status, 0) << full.output;
    // The two-space padding identifies the track number column of the ninety-ninth row.
    EXPECT_NE(full.output.find("  99  "), std::string::npos) << full.output;

    // A hundredth track makes the whole output this single refusal line.
    const clitest::CliRun over = runCli(dir, "toc" + tracks + " " + quoted(file("music/One.wav")));
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.output, "An audio CD holds at most 99 tracks. Please uncheck some entries.\n");
}

TEST_F(CliLayout, ABurnOfAPlaylistWritesItsEntriesToTheDiscImage)
{
    if (machineHasOpticalDrive())
        GTEST_SKIP() << "this machine has an optical drive: the first start would not choose the virtual recorder";
    // The second entry climbs out of the folder and back in, so both entries resolve to files in
    // music.
    testsupport::writeFile(dir / "music" / "disc.m3u", "Two.wav\n../music/One.wav\n");
    const clitest::CliRun run = runCli(dir, "burn --yes --cd-text " + quoted(file("music/disc.m3u")));
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path image = dir / "images" / "Image_Recorder-001";
    // Two lasts 3 and One 5 whole seconds, so the image holds 8 × 176400 bytes of CD audio.
    EXPECT_EQ(fs::file_size(image.string() + ".bin"), (3u + 5u) * 176400u);
    const std::string cue = testsupport::readFile(image.string() + ".cue");
    const std::size_t two = cue.find("TITLE \"Two\"");
    const std::size_t one = cue.find("TITLE \"One\"");
    ASSERT_NE(two, std::string::npos) << cue;
    ASSERT_NE(one, std::string::npos) << cue;
    // The cue sheet keeps the playlist's order, not the order of names on the command line.
    EXPECT_LT(two, one) << "the playlist's order";
}

TEST_F(CliLayout, SearchPrintsEachCandidateAsTheSearchListShowsItAndTheCount)
{
    // This file's title also contains "lo", yet the count below stays at 2, so the search leaves
    // this 50-frame file out.
    testsupport::writeMp3File(dir / "music" / "tiny.mp3", {.title = "Love", .frames = 50});
    const clitest::CliRun all = runCli(dir, "search " + quoted(file("music")) + " --text LO");
    ASSERT_EQ(all.status, 0) << all.output;
    // Each line holds the approximate length, title, artist, album and path, separated by tabs.
    // "LO" matches "Love Song" regardless of case.
    EXPECT_NE(all.output.find("~00:05\tLove Song\tBand\t\t" + file("music/deep/Song.mp3") + "\n"), std::string::npos)
        << all.output;
    // Other.MP3 has no title tag, so its file name stands in the title column; it matches through
    // its album, Loud.
    EXPECT_NE(all.output.find("~00:05\tOther\t\tLoud\t" + file("music/deep/Other.MP3") + "\n"), std::string::npos);
    EXPECT_NE(all.output.find("Files found: 2\n"), std::string::npos);

    const clitest::CliRun title = runCli(dir, "search " + quoted(file("music")) + " --text LO --in title");
    EXPECT_EQ(title.status, 0) << title.output;
    // Restricted to titles, only "Love Song" matches; Other.MP3 matched only through its album.
    EXPECT_NE(title.output.find("Files found: 1\n"), std::string::npos) << title.output;

    const clitest::CliRun none = runCli(dir, "search " + quoted(file("music")) + " --text xyz --in artist");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("No mp3 file has been found."), std::string::npos) << none.output;
    // A search without a folder, or with --in but no --text, is a usage error with status 2.
    EXPECT_EQ(runCli(dir, "search").status, 2);
    EXPECT_EQ(runCli(dir, "search " + quoted(file("music")) + " --in album").status, 2);
}

} // namespace
