/*
 * Checks how playlists are built, named, written and read back. The item() helper sets byteLength
 * to seconds times disc::kBytesPerSecond, and the written EXTINF and Length values divide it back
 * into whole seconds. Text tests compare playlistText against exact bytes. Reader tests hand
 * m3uEntries and plsEntries the raw text, with "/lists" as the folder that relative entries
 * resolve against. The file tests go through readPlaylist and writePlaylist on a TempDir, so they
 * cover extension choice, on-disk names, file modes and symbolic links.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "layout/playlist_format.h"
#include "layout/playlist_reader.h"
#include "layout/playlist_writer.h"
#include "support/temp_dir.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

using Paths = std::vector<std::string>;

// lengthExact is set so every row counts as measured; 200 seconds gives a byteLength of 200 *
// kBytesPerSecond and a written length of exactly 200.
TrackItem item(std::string path, std::string title, std::string artist, std::uint32_t seconds)
{
    TrackItem t;
    t.path = std::move(path);
    t.title = std::move(title);
    t.artist = std::move(artist);
    t.byteLength = seconds * disc::kBytesPerSecond;
    t.lengthExact = true;
    return t;
}

class PlaylistTest : public ::testing::Test {
protected:
    base::TextLookup texts;
    testsupport::TempDir dir;
};

TEST_F(PlaylistTest, DisplayNamesPreferArtistAndTitleThenTitleThenFileName)
{
    // Artist and title are joined with " - ". A missing artist becomes the text "Unknown Artist".
    EXPECT_EQ(playlistDisplayName(texts, item("/m/a.mp3", "Song", "Band", 1)), "Band - Song");
    EXPECT_EQ(playlistDisplayName(texts, item("/m/a.mp3", "Song", "", 1)), "Unknown Artist - Song");
    // With no title, the artist is ignored and the file name is used with only its last extension
    // removed, so "My.Song.mp3" becomes "My.Song".
    EXPECT_EQ(playlistDisplayName(texts, item("/m/My.Song.mp3", "", "Band", 1)), "My.Song");
    // A tag cannot add a line (an entry) to the playlist.
    EXPECT_EQ(playlistDisplayName(texts, item("/m/a.mp3", "Song\n/etc/passwd", "Band\r", 1)),
              "Band  - Song /etc/passwd");
}

TEST_F(PlaylistTest, WritersGiveTheExactBytesOfBothFormats)
{
    // The second item has neither title nor artist, so both formats show its file name "b".
    const TrackItem a = item("/music/a.mp3", "Alpha", "Band", 200);
    const TrackItem b = item("/music/b.wav", "", "", 61);
    const TrackItem* items[] = {&a, &b};
    EXPECT_EQ(playlistText(PlaylistFormat::M3u, texts, items),
              "#EXTM3U\n#EXTINF:200, Band - Alpha\n/music/a.mp3\n#EXTINF:61, b\n/music/b.wav\n");
    // PLS numbers its keys from 1. NumberOfEntries and Version=2 come after the last entry, and
    // NumberOfEntries counts only the entries written.
    EXPECT_EQ(playlistText(PlaylistFormat::Pls, texts, items),
              "[playlist]\nFile1=/music/a.mp3\nTitle1=Band - Alpha\nLength1=200\n"
              "File2=/music/b.wav\nTitle2=b\nLength2=61\nNumberOfEntries=2\nVersion=2\n");
    // M3U8 produces byte-for-byte the same text as M3U.
    EXPECT_EQ(playlistText(PlaylistFormat::M3u8, texts, items), playlistText(PlaylistFormat::M3u, texts, items));
}

TEST_F(PlaylistTest, APathWithALineBreakIsLeftOutRatherThanSplitIntoEntries)
{
    const TrackItem a = item("/music/a\nb.mp3", "A", "", 1);
    const TrackItem b = item("/music/c.mp3", "C", "", 1);
    const TrackItem* items[] = {&a, &b};
    // The skipped path does not use up a number: c.mp3 becomes File1 and NumberOfEntries is 1.
    EXPECT_EQ(playlistText(PlaylistFormat::Pls, texts, items),
              "[playlist]\nFile1=/music/c.mp3\nTitle1=Unknown Artist - C\nLength1=1\nNumberOfEntries=1\nVersion=2\n");
}

TEST_F(PlaylistTest, FormatsComeFromTheExtensionInAnyCase)
{
    // Only the last path component's extension counts, compared without case. This is why
    // "/x.m3u/mix" gives None.
    EXPECT_EQ(playlistFormat("/x/mix.M3U"), PlaylistFormat::M3u);
    EXPECT_EQ(playlistFormat("/x/mix.m3u8"), PlaylistFormat::M3u8);
    EXPECT_EQ(playlistFormat("/x/mix.Pls"), PlaylistFormat::Pls);
    EXPECT_EQ(playlistFormat("/x.m3u/mix"), PlaylistFormat::None);
    EXPECT_EQ(playlistFormat("/x/mix.txt"), PlaylistFormat::None);
    // A playlist extension is kept. Anything else, including ".txt", gets ".m3u" appended rather
    // than replaced.
    EXPECT_EQ(layoutSavePath("/x/mix.pls"), "/x/mix.pls");
    EXPECT_EQ(layoutSavePath("/x/mix"), "/x/mix.m3u");
    EXPECT_EQ(layoutSavePath("/x/mix.txt"), "/x/mix.txt.m3u");
}

TEST_F(PlaylistTest, EntriesResolveAgainstThePlaylistsFolder)
{
    struct Case {
        const char* entry;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"b.mp3", "/lists/b.mp3"},
        {"sub/B.mp3", "/lists/sub/B.mp3"},             // case kept
        {"../a.mp3", "/lists/../a.mp3"},               // ".." kept as written
        {"/music/c.mp3", "/music/c.mp3"},              // absolute
        {"\\music\\c.mp3", "/music/c.mp3"},            // Windows, root of the drive
        {"E:\\Music\\d.mp3", "/Music/d.mp3"},          // Windows, drive dropped
        {"..\\up\\e.mp3", "/lists/../up/e.mp3"},       // Windows, relative
        {"C:f.mp3", "/lists/f.mp3"},                   // Windows, relative to the drive
        {"http://radio/stream.mp3", std::nullopt},
        {"HTTPS://radio/stream.mp3", std::nullopt},
        {"ftp://host/f.mp3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePlaylistEntry(c.entry, "/lists"), c.path) << c.entry;
    // A root folder is joined without doubling the slash.
    EXPECT_EQ(resolvePlaylistEntry("b.mp3", "/"), "/b.mp3");
}

TEST_F(PlaylistTest, M3uReaderSkipsCommentsAndBlankLinesAndTrimsCrLfLines)
{
    // The last line has no line end and is still read. Leading and trailing spaces around "  b.mp3
    // " are trimmed.
    const std::string text = "#EXTM3U\r\n#EXTINF:10, Someone - Title\r\n  b.mp3  \r\n\r\n# note\r\n"
                             "http://radio/x.mp3\r\n../a.mp3\r\nE:\\d.mp3";
    // The comment lines, the blank line and the http entry yield nothing. The three entries that
    // remain keep their text order.
    EXPECT_EQ(m3uEntries(text, "/lists"), (Paths{"/lists/b.mp3", "/lists/../a.mp3", "/d.mp3"}));
}

TEST_F(PlaylistTest, PlsReaderTakesFileKeysInFileOrder)
{
    // File2 comes first; a key may run over a line end, and a line without
    // its "=" joins the next one into a key that is not an entry.
    const std::string text = "[playlist]\r\nFile2=second.mp3\r\nTitle2=Two\r\nFile1=/abs/first.mp3\r\n"
                             "Length1\r\n=3\r\nFi\nle3=lost.mp3\nFile4= spaced.mp3\nNumberOfEntries=3\nVersion=2\n"
                             "=empty.mp3\nFile5=https://host/s.mp3\nFile6=last.mp3";
    // Unlike M3U, the PLS value is not trimmed, so " spaced.mp3" keeps its leading space.
    EXPECT_EQ(plsEntries(text, "/lists"),
              (Paths{"/lists/second.mp3", "/abs/first.mp3", "/lists/ spaced.mp3", "/lists/last.mp3"}));
}

TEST_F(PlaylistTest, FileUrlsNameTheirDecodedPathOnThisMachine)
{
    struct Case {
        const char* entry;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:///music/Caf%C3%A9%20Noir.mp3", "/music/Caf\xC3\xA9 Noir.mp3"},
        {"FILE://localhost/music/a%2fb.mp3", "/music/a/b.mp3"},
        {"file://otherhost/music/a.mp3", std::nullopt},
        {"file://music/a.mp3", std::nullopt},
        {"file:///music/bad%2.mp3", std::nullopt},
        {"file:///music/nul%00.mp3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePlaylistEntry(c.entry, "/lists"), c.path) << c.entry;
}

// A real playlist whose lines come in three encodings, as files gathered from
// several players do: every entry must name its file.
TEST_F(PlaylistTest, EachLineIsDecodedOnItsOwn)
{
    // All three files are created so that each line has a real file to match.
    const std::string utf8Name = "Caf\xC3\xA9.mp3";          // a UTF-8 file name
    const std::string rawName = "Gar\xE7on.mp3";              // a file name in ISO 8859-1 bytes
    const std::string windowsName = "\xC3\x89t\xC3\xA9.mp3"; // "Été", listed by a Windows player
    for (const std::string& name : {utf8Name, rawName, windowsName})
        testsupport::writeFile(dir / name, "x");
    // The third line holds bytes that differ from windowsName. The expected list still names
    // windowsName's file on disk, so the reader must find that file from the line's bytes.
    const std::string lines = utf8Name + "\r\n" + rawName + "\r\n\xC9t\xE9.mp3\r\n"
        + "file://" + (dir / "Caf%C3%A9.mp3").string() + "\r\n";
    // The extra bytes ahead of "#EXTM3U" must not keep the header or the first entry from being
    // read.
    testsupport::writeFile(dir / "mixed.m3u", "\xEF\xBB\xBF#EXTM3U\r\n" + lines);
    // The percent-escaped file URL decodes to the same name as utf8Name, so that path appears
    // twice.
    const Paths expected{(dir / utf8Name).string(), (dir / rawName).string(), (dir / windowsName).string(),
                         (dir / utf8Name).string()};
    EXPECT_EQ(readPlaylist((dir / "mixed.m3u").string()), expected);
    testsupport::writeFile(dir / "mixed.pls", "[playlist]\nFile1=" + utf8Name + "\nFile2=" + rawName
                                                  + "\nFile3=\xC9t\xE9.mp3\n");
    // The PLS file has no file URL line, so it expects every path except the last one.
    EXPECT_EQ(readPlaylist((dir / "mixed.pls").string()), Paths(expected.begin(), expected.end() - 1));
    // ".m3u8" is UTF-8 by definition: bytes are kept as they are.
    testsupport::writeFile(dir / "mixed.m3u8", "\xC9t\xE9.mp3\n" + utf8Name + "\n");
    EXPECT_EQ(readPlaylist((dir / "mixed.m3u8").string()),
              (Paths{(dir / "\xC9t\xE9.mp3").string(), (dir / utf8Name).string()}));
}

TEST_F(PlaylistTest, NamesInAnyEncodingRoundTripExactly)
{
    const TrackItem a = item((dir / "Gar\xE7on.mp3").string(), "A", "", 1);
    const TrackItem b = item((dir / "Caf\xC3\xA9.mp3").string(), "B", "", 1);
    // Every file is created before writing, so reading back can match real names in all three
    // formats.
    const TrackItem c = item((dir / "\xC3\xA9\xE9.mp3").string(), "C", "", 1); // neither UTF-8 nor meant as Latin-1
    for (const TrackItem* t : {&a, &b, &c})
        testsupport::writeFile(t->path, "x");
    const TrackItem* items[] = {&a, &b, &c};
    // Each format is written and then read, and must give back the original paths byte for byte.
    for (const char* name : {"round.m3u", "round.m3u8", "round.pls"}) {
        const std::string path = (dir / name).string();
        ASSERT_TRUE(writePlaylist(path, texts, items)) << name;
        EXPECT_EQ(readPlaylist(path), (Paths{a.path, b.path, c.path})) << name;
    }
}

TEST_F(PlaylistTest, ReadingAFileUsesItsExtensionAndFolder)
{
    testsupport::writeFile(dir / "list.pls", "[playlist]\nFile1=a.mp3\n");
    EXPECT_EQ(readPlaylist((dir / "list.pls").string()), Paths{(dir / "a.mp3").string()});
    testsupport::writeFile(dir / "list.txt", "a.mp3\n");
    // An extension that is not a playlist extension reads as an empty list. A missing file, or a
    // directory with a playlist name, gives nullopt.
    EXPECT_EQ(readPlaylist((dir / "list.txt").string()), Paths{});
    EXPECT_EQ(readPlaylist((dir / "missing.m3u").string()), std::nullopt);
    std::filesystem::create_directory(dir / "folder.m3u");
    EXPECT_EQ(readPlaylist((dir / "folder.m3u").string()), std::nullopt);
}

TEST_F(PlaylistTest, WrittenLayoutsReadBackAndReplaceTheOldFileKeepingItsMode)
{
    const TrackItem a = item((dir / "a.mp3").string(), "A", "", 1);
    const TrackItem b = item((dir / "b b.wav").string(), "B", "", 1);
    const TrackItem* items[] = {&a, &b};
    for (const char* name : {"out.m3u", "out.m3u8", "out.pls"}) {
        const std::string path = (dir / name).string();
        // Only the paths are compared, because the tracks themselves are never created as files.
        ASSERT_TRUE(writePlaylist(path, texts, items)) << name;
        EXPECT_EQ(readPlaylist(path), (Paths{a.path, b.path})) << name;
    }
    const std::string path = (dir / "out.pls").string();
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The span holds only items[0]. This rewrite replaces out.pls in place and must keep the 0640
    // set just before.
    ASSERT_TRUE(writePlaylist(path, texts, std::span<const TrackItem* const>(items, 1)));
    EXPECT_EQ(readPlaylist(path), Paths{a.path});
    struct stat st = {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The three playlists written above are the only entries expected in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file is left";

    // A playlist reached through a symbolic link: the link stays, its file is rewritten.
    std::filesystem::create_directory(dir / "lists");
    // The link target is relative to the "lists" folder, so it points at dir/out.pls.
    std::filesystem::create_symlink("../out.pls", dir / "lists" / "linked.pls");
    ASSERT_TRUE(writePlaylist((dir / "lists" / "linked.pls").string(), texts, items));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "lists" / "linked.pls"));
    // Writing through the link changed out.pls itself, which now lists both tracks again.
    EXPECT_EQ(readPlaylist(path), (Paths{a.path, b.path}));

    // Writing fails both for an extension that is not a playlist extension and for a folder that
    // does not exist.
    EXPECT_FALSE(writePlaylist((dir / "out.txt").string(), texts, items));
    EXPECT_FALSE(writePlaylist((dir / "missing" / "out.m3u").string(), texts, items));
}

} // namespace
} // namespace layout
