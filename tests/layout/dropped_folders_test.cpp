#include "layout/dropped_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// A folder dropped on the track list stands for the supported audio files
// in it and its subfolders, sorted by path; files dropped beside it keep
// their place in the drop.
TEST(DroppedFoldersTest, FoldersBecomeTheirAudioFilesSortedByPath)
{
    testsupport::TempDir dir;
    for (const char* name : {"music/b.mp3", "music/a.WAV", "music/cd2/01.flac", "music/cd1/02.ogg",
                             "music/cd1/01.opus", "music/cover.jpg", "music/notes.txt", "music/.hidden.mp3",
                             "music/.cache/x.mp3", "single.mp3", "other.txt"})
    {
        fs::create_directories((dir / name).parent_path());
        testsupport::writeFile(dir / name, "x");
    }
    fs::create_symlink(dir / "music", dir / "music" / "cd2" / "loop"); // never followed
    fs::create_directories(dir / "empty");

    const std::string music = (dir / "music").string();
    const Paths got = expandDroppedFolders(
        {(dir / "single.mp3").string(), music, (dir / "other.txt").string(), (dir / "empty").string()});
    const Paths want = {(dir / "single.mp3").string(),      music + "/a.WAV",           music + "/b.mp3",
                        music + "/cd1/01.opus",             music + "/cd1/02.ogg",      music + "/cd2/01.flac",
                        (dir / "other.txt").string()};
    EXPECT_EQ(got, want);
    // A dropped name that does not exist stays, so its error is logged as before.
    EXPECT_EQ(expandDroppedFolders({"/no/such/file.mp3"}), Paths{"/no/such/file.mp3"});
}

} // namespace
} // namespace layout
