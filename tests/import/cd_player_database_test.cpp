// Cdplayer.ini lookup and update, and how names from two sources combine.
#include <gtest/gtest.h>

#include "base/ini_profile.h"
#include "import/cd_player_database.h"
#include "support/temp_dir.h"

namespace {

TEST(CdPlayerDatabase, FindsTheDiscSectionByItsId)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "Cdplayer.ini", "[a3931]\r\n"
                                                 "Artist=  The Band \r\n"
                                                 "title=Album\r\n"
                                                 "0=First\r\n"
                                                 "2=Third\r\n"
                                                 "3=Beyond the disc\r\n"
                                                 "1=\r\n"
                                                 "[ffff]\r\n"
                                                 "Artist=Other\r\n");
    const cdimport::CdPlayerDatabase database(dir / "Cdplayer.ini");
    // The second argument is the track count, so only keys 0 to 2 are read and "3=Beyond the disc"
    // falls outside; the empty "1=" is left out of the map instead of being stored as an empty
    // title.
    const cdimport::DiscNames names = database.lookup(0xA3931, 3);
    // The surrounding spaces of the value are trimmed; the lower-case "title" key still yields the
    // album, so key lookup here does not depend on case.
    EXPECT_EQ(names.artist, "The Band");
    EXPECT_EQ(names.album, "Album");
    EXPECT_EQ(names.trackTitles, (std::map<int, std::string>{{0, "First"}, {2, "Third"}}));

    // An id with no section, and a file that does not exist, both give empty names instead of
    // failing.
    EXPECT_TRUE(database.lookup(0x1234, 3).empty());
    EXPECT_TRUE(cdimport::CdPlayerDatabase(dir / "missing.ini").lookup(0xA3931, 3).empty());
}

TEST(CdPlayerDatabase, ValuesAreCutTo254Bytes)
{
    testsupport::TempDir dir;
    // The track value is 253 'b' bytes plus the two-byte UTF-8 "é", 255 bytes in all; a cut at 254
    // would fall inside "é".
    testsupport::writeFile(dir / "Cdplayer.ini", "[1]\nArtist=" + std::string(300, 'a') + "\n0=" + std::string(253, 'b')
                                                     + "\xC3\xA9\n");
    const cdimport::DiscNames names = cdimport::CdPlayerDatabase(dir / "Cdplayer.ini").lookup(1, 1);
    // The 300-byte artist keeps exactly its first 254 bytes.
    EXPECT_EQ(names.artist, std::string(254, 'a'));
    // So the whole character is dropped and 253 bytes remain.
    EXPECT_EQ(names.trackTitles.at(0), std::string(253, 'b')); // never half a character
}

TEST(CdPlayerDatabase, StoreRoundTripKeepsOtherDiscsAndLineBreaksNeverReachTheFile)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "Cdplayer.ini", "[ffff]\nArtist=Other\n");
    const cdimport::CdPlayerDatabase database(dir / "Cdplayer.ini");
    cdimport::DiscNames names;
    // Each title carries CR, LF or both, including text that would look like a section header or a
    // key line if written raw.
    names.artist = "Artist\r\n[ffff]";
    names.album = "Album\nArtist=Injected";
    names.trackTitles = {{0, "One"}, {1, "Two\rThree"}};
    ASSERT_TRUE(database.store(0xA3931, names));

    const base::IniProfile file(dir / "Cdplayer.ini");
    // The new disc is appended as its own section after the existing one, and no extra section
    // appears from the "[ffff]" inside the artist.
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"ffff", "a3931"}));
    // Keys are written as Artist, Title, the track indices in order, then NumTracks; note the
    // capitalised "Title".
    EXPECT_EQ(file.keyNames("a3931"), (std::vector<std::string>{"Artist", "Title", "0", "1", "NumTracks"}));
    // NumTracks is "2" for the two titles stored.
    EXPECT_EQ(file.readString("a3931", "NumTracks"), "2");
    EXPECT_EQ(file.readString("ffff", "Artist"), "Other");

    const cdimport::DiscNames back = database.lookup(0xA3931, 2);
    // Each CR and each LF becomes one space, so "\r\n" gives the two spaces seen here.
    EXPECT_EQ(back.artist, "Artist  [ffff]");
    EXPECT_EQ(back.album, "Album Artist=Injected");
    EXPECT_EQ(back.trackTitles.at(1), "Two Three");
}

// The first argument wins field by field and track by track; the second only fills fields that are
// empty and track indices that are absent.
TEST(DiscNames, CdTextFillsOnlyWhatCdPlayerIniLeftOpen)
{
    cdimport::DiscNames fromIni;
    fromIni.album = "Ini Album";
    fromIni.trackTitles = {{0, "Ini One"}};
    cdimport::DiscNames fromCdText;
    fromCdText.artist = "Text Artist";
    fromCdText.album = "Text Album";
    fromCdText.trackTitles = {{0, "Text One"}, {1, "Text Two"}};

    const cdimport::DiscNames names = cdimport::withMissingNamesFrom(fromIni, fromCdText);
    EXPECT_EQ(names.artist, "Text Artist");
    EXPECT_EQ(names.album, "Ini Album");
    EXPECT_EQ(names.trackTitles, (std::map<int, std::string>{{0, "Ini One"}, {1, "Text Two"}}));
    // With nothing from Cdplayer.ini, the CD-TEXT names come back unchanged.
    EXPECT_EQ(cdimport::withMissingNamesFrom({}, fromCdText), fromCdText);
}

TEST(DiscNames, DiscTitleSplitsAtItsFirstSlash)
{
    struct Case {
        const char* title;
        const char* artist;
        const char* album;
    };
    // The split is at the first slash even without spaces, both halves are trimmed, a title with
    // no usable slash, or one beginning with a slash, gives the whole trimmed title to both
    // fields, and a slash at the end leaves the album empty.
    for (const Case& c : {
             Case{"Artist / Album", "Artist", "Album"},
             Case{"AC/DC / Back in Black", "AC", "DC / Back in Black"},
             Case{"No Slash Here  ", "No Slash Here", "No Slash Here"},
             Case{"/Leading slash", "/Leading slash", "/Leading slash"},
             Case{"Artist /", "Artist", ""},
             Case{"", "", ""},
         }) {
        const cdimport::ArtistAndAlbum split = cdimport::splitDiscTitle(c.title);
        EXPECT_EQ(split.artist, c.artist) << c.title;
        EXPECT_EQ(split.album, c.album) << c.title;
    }
}

} // namespace
