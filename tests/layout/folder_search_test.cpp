/*
 * Tests the folder search that turns audio files under a root folder into unchecked track
 * candidates, and the parts it is built from: the MP3 length estimate, the extension test on
 * names, the case-folding text match on tags and path, and the plain listing of one folder.
 * FolderSearchTest builds files in a fresh temporary folder and runs FolderSearchThread
 * synchronously. It gathers each reported TrackItem through the callback and checks that the
 * returned count equals the number reported. Results are compared as ordered path lists, so each
 * expectation also fixes the order in which folders are walked.
 */
#include "layout/folder_search.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "layout/search_candidate.h"
#include "layout/search_text_test.h"
#include "support/audio_tools.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

TEST(SearchCandidateTest, EstimatedLengthsTakeFramesOf417BytesAndRoundUpToTheNextSecond)
{
    // One estimate: the file size, the size of its leading tag, and the expected byte length; the
    // zero-size case shows that one second is 176,400 bytes.
    struct Case {
        std::uint64_t size;
        std::uint64_t tag;
        std::uint32_t bytes;
    };
    const Case cases[] = {
        {4'000'000, 0, 44'276'400},         // L = 44,199,936: 251 s
        {4'000'000 + 2'048, 2'048, 44'276'400},
        {0, 0, 176'400},                    // nothing still counts one second
        {100, 4'000, 176'400},              // a tag larger than the file
        {417 * 19'141, 0, 88'200'000 + 176'400}, // exactly 500 s gains one more
        {1ULL << 40, 0, 4'294'810'800},     // limited to whole seconds that fit
    };
    // Trace of the first case: 4,000,000 / 417 = 9,592 whole frames, × 4,608 = 44,199,936 bytes,
    // 250 whole seconds, plus one gives 251 × 176,400 = 44,276,400. The tag is subtracted first,
    // so the second case lands on the same value, and a tag larger than the file leaves zero.
    // 19,141 frames make 88,201,728 bytes, 500 whole seconds, so 501. The 2^40 case stops at
    // 24,347 s, the most whole seconds whose bytes fit in the 32-bit result.
    for (const Case& c : cases)
        EXPECT_EQ(estimatedByteLength(c.size, c.tag), c.bytes) << c.size;

    // Without tags the title is the file name less only its last extension, so the inner dot of
    // "Song.Name" stays; 4,000,000 bytes give 251 s, shown as 04:11 with the estimate mark.
    TrackItem candidate = searchCandidate("/m/Song.Name.mp3", 4'000'000, {});
    EXPECT_EQ(candidate.title, "Song.Name");
    EXPECT_EQ(lengthColumnText(candidate), "~04:11");
    EXPECT_FALSE(candidate.lengthExact);
    EXPECT_FALSE(candidate.initiallyChecked);
    audio::Mp3Tags tags;
    tags.title = "Title";
    tags.artist = "Artist";
    tags.album = "Album";
    // Given tags replace the title taken from the name and fill the album.
    candidate = searchCandidate("/m/x.mp3", 4'000'000, tags);
    EXPECT_EQ(candidate.title, "Title");
    EXPECT_EQ(candidate.album, "Album");
}

TEST(SearchCandidateTest, CandidateNamesEndInMp3WavOrASoundFileExtensionInAnyCase)
{
    EXPECT_TRUE(isSearchCandidateName("/m/a.mp3"));
    EXPECT_TRUE(isSearchCandidateName("/m/A.MP3"));
    EXPECT_TRUE(isSearchCandidateName("b.Mp3"));
    EXPECT_TRUE(isSearchCandidateName("/m/a.FLAC"));
    EXPECT_TRUE(isSearchCandidateName("/m/a.opus"));
    EXPECT_TRUE(isSearchCandidateName("/m/a.wav"));
    EXPECT_TRUE(isSearchCandidateName("/m/a.WAV"));
    // An extension with nothing before its dot is not a candidate name.
    EXPECT_FALSE(isSearchCandidateName("/m/.wav"));
    EXPECT_FALSE(isSearchCandidateName("/m/a.wave"));
    EXPECT_FALSE(isSearchCandidateName("/m/.flac"));
    EXPECT_FALSE(isSearchCandidateName("/m/a.mp3x"));
    EXPECT_FALSE(isSearchCandidateName("/m/.mp3"));
    // Only the last path component is judged, so a folder named like an MP3 file does not make the
    // name inside it match.
    EXPECT_FALSE(isSearchCandidateName("/m.mp3/a"));
}

TEST(SearchTextTestTest, TheTextIsLookedForWithoutRegardToCaseWhereTheChoiceSays)
{
    audio::Mp3Tags tags;
    tags.title = "Crazy Little Thing";
    tags.artist = "Grüne Ämter";
    tags.album = "LOVE SONGS";
    struct Case {
        const char* text;
        SearchScope scope;
        bool match;
    };
    // Every case tests the same tags against the path "/home/FOLDER/track.mp3": an empty text
    // matches in any scope, All also looks at the album and the path, and a single scope sees only
    // its own tag.
    const Case cases[] = {
        {"", SearchScope::Title, true},
        {"love", SearchScope::All, true},      // the album, in capitals
        {"love", SearchScope::Title, false},
        {"love", SearchScope::Artist, false},
        {"THING", SearchScope::Title, true},
        {"ämter", SearchScope::Artist, true},  // not only ASCII
        {"GRÜNE", SearchScope::Artist, true},
        {"grune", SearchScope::Artist, false},
        {"Folder", SearchScope::All, true},    // the path
        {"folder", SearchScope::Title, false},
        {"crazy", SearchScope::Artist, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchTextTest(c.text, c.scope).matches("/home/FOLDER/track.mp3", tags), c.match)
            << c.text << " " << static_cast<int>(c.scope);

    CaseFolder folder;
    // Greek capitals fold to their small letters and ß folds to "ss", so strings of different byte
    // lengths can compare equal.
    EXPECT_EQ(folder.fold("ΣΟΦΙΑ Straße"), folder.fold("σοφια STRASSE"));
    EXPECT_EQ(folder.fold("ABC\xFF"), "abc\xFF") << "bytes that are not UTF-8 keep their letters folded";
}

// Each test gets a fresh temporary folder and a default TextLookup; mp3() creates any missing
// parent folders before writing the fixture file.
class FolderSearchTest : public ::testing::Test {
protected:
    void mp3(const std::string& name, testsupport::Mp3Spec spec = {})
    {
        fs::create_directories((dir / name).parent_path());
        testsupport::writeMp3File(dir / name, spec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Searches the whole temporary folder; the root carries two trailing slashes, yet found paths
    // come out with a single separator, as path() builds them.
    Paths search(const std::string& text = {}, SearchScope scope = SearchScope::All,
                 const StopRequested& stop = [] { return false; })
    {
        Paths found;
        const std::size_t count = FolderSearchThread({dir.path().string() + "//", text, scope}, texts, stop,
                                                     [&](TrackItem item) { found.push_back(item.path); });
        EXPECT_EQ(count, found.size());
        return found;
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
};

TEST_F(FolderSearchTest, FindsMp3FilesAbove64000BytesDepthFirstInNameOrder)
{
    mp3("b.mp3");
    mp3("a/deep/c.MP3");
    mp3("a/z.mp3");
    // The size limit is strict: 64,000 bytes is left out while 64,001 is found, and the 120-frame
    // file is too small as well.
    mp3("exact.mp3", {.size = 64'000});
    mp3("above.mp3", {.size = 64'001});
    mp3("small.mp3", {.frames = 120}); // 50,040 bytes
    // A WAVE name over bytes that are no WAVE file, and a folder named like an MP3, are both
    // skipped.
    testsupport::writeFile(dir / "big.wav", std::string(100'000, 'x'));
    fs::create_directory(dir / "folder.mp3");
    // Depth-first in name order: the folder "a" sorts before "above.mp3", and inside it "deep"
    // before "z.mp3", so the most nested file comes first.
    EXPECT_EQ(search(), (Paths{path("a/deep/c.MP3"), path("a/z.mp3"), path("above.mp3"), path("b.mp3")}));
}

TEST_F(FolderSearchTest, CandidatesCarryTagsAndEstimatedLengths)
{
    mp3("x.mp3", {.title = "Ünïcode", .artist = "Band", .album = "Album", .frames = 200});
    std::vector<TrackItem> found;
    FolderSearchThread({dir.path().string(), "", SearchScope::All}, texts, [] { return false; },
                       [&](TrackItem item) { found.push_back(std::move(item)); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Ünïcode");
    EXPECT_EQ(found[0].artist, "Band");
    // 200 frames after the tag: (83,400 / 417) × 4,608 = 921,600 bytes, 5 s → 6 s.
    EXPECT_EQ(found[0].byteLength, 6 * disc::kBytesPerSecond);
    EXPECT_EQ(lengthColumnText(found[0]), "~00:06");
}

TEST_F(FolderSearchTest, LosslessAndOggFilesAreFoundWithTheirExactLengthAndTags)
{
    // The test is skipped, not failed, where the external encoders are missing.
    if (!testsupport::haveSoundFileTools())
        GTEST_SKIP() << "flac, vorbis-tools, opus-tools and sox make the sources";
    // 44,100 × 13 / 2 = 286,650 frames of 16-bit stereo, 6.5 s.
    const testsupport::WaveSpec spec{.sampleRate = 44100, .channels = 2, .bitsPerSample = 16, .frames = 44100 * 13 / 2};
    const auto source = dir / "source.wav";
    testsupport::writeWaveSamples(source, spec, testsupport::musicSamples(spec));
    ASSERT_TRUE(testsupport::encodeWave(source, dir / "a.flac", {.title = "Lovely", .artist = "Band"}));
    ASSERT_TRUE(testsupport::encodeWave(source, dir / "b.OGG", {.title = "Other"}));
    // Bytes that are not FLAC under a FLAC name are skipped, so the three found files are the two
    // encoded ones and the source WAVE itself.
    testsupport::writeFile(dir / "damaged.flac", std::string(100'000, 'x'));

    std::vector<TrackItem> found;
    FolderSearchThread({dir.path().string(), "", SearchScope::All}, texts, [] { return false; },
                       [&](TrackItem item) { found.push_back(std::move(item)); });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, path("a.flac"));
    EXPECT_EQ(found[0].fileType, FileType::Flac);
    EXPECT_TRUE(found[0].lengthExact);
    EXPECT_FALSE(found[0].initiallyChecked);
    EXPECT_EQ(found[0].byteLength, 7 * disc::kBytesPerSecond); // 6.5 s in whole seconds, rounded up
    EXPECT_EQ(lengthColumnText(found[0]), "  00:07"); // exact: no "~"
    EXPECT_EQ(found[1].fileType, FileType::OggVorbis);
    EXPECT_EQ(found[2].path, path("source.wav"));
    // The text test looks in the title and artist read from the FLAC tags.
    EXPECT_EQ(search("lovely", SearchScope::Title), Paths{path("a.flac")});
    EXPECT_EQ(search("band", SearchScope::Artist), Paths{path("a.flac")});
}

TEST_F(FolderSearchTest, WaveFilesAreFoundWithTheirExactLengthAndInfoTitles)
{
    // A 24-bit file with a LIST/INFO title, a 16-bit one titled by its name,
    // and a file that only has the name of a WAVE.
    const testsupport::WaveSpec hires{.sampleRate = 96000, .channels = 2, .bitsPerSample = 24, .frames = 96000 * 5 / 2};
    // The 24-bit samples are packed by hand: the low three bytes of each 32-bit sample, least
    // significant first.
    std::string samples;
    for (const std::int32_t s : testsupport::musicSamples(hires))
        for (int i = 0; i < 3; ++i)
            samples += static_cast<char>((static_cast<std::uint32_t>(s) >> (8 * i)) & 0xFF);
    // The INAM title keeps its terminating zero byte inside the chunk; the found title is read
    // without it.
    const std::string info = "INFO" + testsupport::chunk("INAM", std::string("Lovely Take") + '\0');
    testsupport::writeFile(dir / "take.wav", testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody(hires))
                                                                  + testsupport::chunk("LIST", info)
                                                                  + testsupport::chunk("data", samples)));
    // One second of 16-bit mono; the found length is two seconds, because whole seconds are
    // counted and then one is added, as in the MP3 estimate.
    testsupport::writeWaveFile(dir / "plain.WAV", {44100, 1, 16, 44100});
    // Not a WAVE despite its name, so only two files are found.
    testsupport::writeFile(dir / "fake.wav", std::string(100'000, 'x'));

    std::vector<TrackItem> found;
    FolderSearchThread({dir.path().string(), "", SearchScope::All}, texts, [] { return false; },
                       [&](TrackItem item) { found.push_back(std::move(item)); });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, path("plain.WAV"));
    EXPECT_EQ(found[0].title, "plain");
    EXPECT_EQ(found[0].byteLength, 2 * disc::kBytesPerSecond);
    EXPECT_EQ(found[1].path, path("take.wav"));
    EXPECT_EQ(found[1].title, "Lovely Take");
    EXPECT_EQ(found[1].fileType, FileType::Wave);
    EXPECT_TRUE(found[1].lengthExact);
    EXPECT_FALSE(found[1].initiallyChecked);
    EXPECT_EQ(found[1].byteLength, 3 * disc::kBytesPerSecond); // 2.5 s
    EXPECT_EQ(search("lovely", SearchScope::Title), Paths{path("take.wav")});
}

TEST_F(FolderSearchTest, TheTextTestUsesTagsAndPath)
{
    mp3("one.mp3", {.title = "Lovely Day"});
    mp3("two.mp3", {.album = "LOVE"});
    mp3("Lover/three.mp3");
    mp3("four.mp3", {.artist = "Lovers"});
    // With scope All each file matches through a different field (folder name, artist, title,
    // album), and the nested file still comes first in the walk.
    EXPECT_EQ(search("love"), (Paths{path("Lover/three.mp3"), path("four.mp3"), path("one.mp3"), path("two.mp3")}));
    EXPECT_EQ(search("love", SearchScope::Title), Paths{path("one.mp3")});
    EXPECT_EQ(search("LOVE", SearchScope::Artist), Paths{path("four.mp3")});
}

TEST_F(FolderSearchTest, SymbolicLinksAreFollowedButNoFolderIsSearchedTwice)
{
    mp3("music/a.mp3");
    fs::create_directory_symlink(dir.path(), dir / "music" / "loop");
    fs::create_directory_symlink(dir / "music", dir / "again");
    // The file link is reported under its own path although it names the same file as again/a.mp3;
    // only folders are kept from repeating.
    fs::create_symlink(dir / "music" / "a.mp3", dir / "link.mp3");
    // A link to a name that does not exist is skipped.
    fs::create_symlink(dir / "nowhere", dir / "dangling.mp3");
    // "again" comes first in name order and is music under another name:
    // music itself is not searched a second time, and its link back up ends.
    EXPECT_EQ(search(), (Paths{path("again/a.mp3"), path("link.mp3")}));
}

TEST_F(FolderSearchTest, UnreadableFoldersAreSkipped)
{
    mp3("closed/a.mp3");
    mp3("open/b.mp3");
    // The closed folder gets no permissions at all, while the root is opened to everyone so that
    // an unprivileged user can still walk it.
    fs::permissions(dir / "closed", fs::perms::none);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                    | fs::perms::others_read | fs::perms::others_exec);
    // Root reads every folder: the search then runs as nobody, in a child.
    const auto searchSkipsTheClosedFolder = [&] { return search() == Paths{path("open/b.mp3")}; };
    if (::geteuid() != 0) {
        EXPECT_TRUE(searchSkipsTheClosedFolder());
    } else {
        // A forked child runs the search; its result reaches the parent only through the exit
        // status, and _exit ends it without running exit handlers.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool unprivileged = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(unprivileged && searchSkipsTheClosedFolder() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The owner gets the folder back so the temporary folder can be removed.
    fs::permissions(dir / "closed", fs::perms::owner_all);
}

TEST_F(FolderSearchTest, AStopEndsTheSearchBeforeTheNextFile)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        mp3(name);
    Paths found;
    // The stop is asked before each file; once two are reported it says yes, so c.mp3 is never
    // reported and the count is 2.
    const std::size_t count = FolderSearchThread({dir.path().string(), "", SearchScope::All}, texts,
                                                 [&] { return found.size() == 2; },
                                                 [&](TrackItem item) { found.push_back(item.path); });
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(found, (Paths{path("a.mp3"), path("b.mp3")}));
    // An empty root finds nothing and returns 0.
    EXPECT_EQ(FolderSearchThread({"", "", SearchScope::All}, texts, [] { return false; }, [](TrackItem) {}), 0u);
}

TEST_F(FolderSearchTest, TheListingShowsTheFoldersOwnMp3FilesOfAnySize)
{
    mp3("b.mp3");
    // Ten frames, 4,170 bytes, far under the search's 64,000-byte limit, yet still listed.
    mp3("A.MP3", {.frames = 10});
    mp3("sub/c.mp3");
    testsupport::writeFile(dir / "notes.txt", "x");
    Paths listed;
    // The listing also takes a trailing slash and returns only the folder's own MP3 files;
    // sub/c.mp3 and notes.txt are left out.
    FolderListThread(dir.path().string() + "/", texts, [] { return false; },
                     [&](TrackItem item) { listed.push_back(item.path); });
    EXPECT_EQ(listed, (Paths{path("A.MP3"), path("b.mp3")}));
    listed.clear();
    // A stop that is set from the start lists nothing.
    FolderListThread(dir.path().string(), texts, [] { return true; }, [&](TrackItem item) { listed.push_back(item.path); });
    EXPECT_TRUE(listed.empty());
}

} // namespace
} // namespace layout
