/*
 * Tests saving and reading ID3 fields on real MP3 files. Every save must replace the file whole:
 * the inode changes, the permissions carry over and no temporary copy is left beside it. A save
 * through a symlink must change the target and leave the link in place. A file with no frames and
 * a folder that cannot be written must both leave the file byte for byte as it was. filesIn and
 * inodeOf are the probes for the leftover-copy and replacement checks.
 */
#include "audio/id3_tag_editor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/mp3_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::size_t filesIn(const fs::path& folder)
{
    // Counts the entries of one folder without descending; a stray temporary copy raises the count
    // above 1.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

ino_t inodeOf(const fs::path& path)
{
    struct stat info {};
    // A failed stat gives 0, which then differs from any real inode.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(Id3TagEditor, SavedFieldsReadBackAndTheFileIsReplacedWhole)
{
    testsupport::TempDir dir;
    const fs::path song = dir / "song.mp3";
    testsupport::writeMp3File(song, {"Old Title", "Old Artist", "Old Album", 40, {}});
    // An unusual mode makes it visible whether the replacement copied the original's permissions.
    fs::permissions(song, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const base::TextLookup texts;

    // The second case clears every field, so the save must also handle empty text and zero
    // numbers.
    const audio::Id3Fields cases[] = {
        {"Neuer Titel \xC3\xA4", "Artist", "Album", 1999, 7, "Jazz", "a comment"},
        {"", "", "", 0, 0, "", ""},
    };
    for (const audio::Id3Fields& fields : cases) {
        SCOPED_TRACE(fields.title);
        const ino_t before = inodeOf(song);
        EXPECT_EQ(audio::saveId3Fields(song, fields, texts), "");
        // A new file took the old one's name (the file system may hand the
        // freed number of an earlier save to a later copy).
        EXPECT_NE(inodeOf(song), before);
        const std::optional<audio::Id3Fields> read = audio::readId3Fields(song);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, fields);
    }
    // The new file has the old one's permissions; no copy is left.
    EXPECT_EQ(fs::status(song).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(Id3TagEditor, AnMp3ReachedThroughALinkIsSavedWhereTheLinkPoints)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "music");
    fs::create_directory(dir / "layout");
    const fs::path song = dir / "music" / "song.mp3";
    testsupport::writeMp3File(song, {"Old Title", "Old Artist", "Old Album", 40, {}});
    const fs::path link = dir / "layout" / "song.mp3";
    // The target is relative to the link's folder, so the link only resolves if the save follows
    // it from there.
    fs::create_symlink("../music/song.mp3", link);
    const base::TextLookup texts;
    const audio::Id3Fields fields{"New Title", "Artist", "Album", 2001, 3, "Rock", ""};
    EXPECT_EQ(audio::saveId3Fields(link, fields, texts), "");
    // The link is still a link, so the new content went to the target and did not replace the link
    // with a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(audio::readId3Fields(song), fields);
    EXPECT_EQ(filesIn(dir / "layout"), 1u);
    EXPECT_EQ(filesIn(dir / "music"), 1u);
}

TEST(Id3TagEditor, AFileThatIsNoMp3IsLeftAsItWas)
{
    testsupport::TempDir dir;
    const fs::path notes = dir / "notes.mp3";
    testsupport::writeFile(notes, "just some text, no frames at all");
    EXPECT_FALSE(audio::readId3Fields(notes).has_value());
    // The save must refuse a file with no frames and say so in its message.
    const std::string error = audio::saveId3Fields(notes, {"T", "A", "B", 0, 0, "", ""}, base::TextLookup());
    EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
    EXPECT_EQ(testsupport::readFile(notes), "just some text, no frames at all");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// In a folder the user may not write to, no copy can be made: the save fails
// with the reason and the file keeps every byte. The save runs in a child
// process as an unprivileged user, since root may write anywhere.
TEST(Id3TagEditor, AReadOnlyFolderLeavesTheFileUntouched)
{
    testsupport::TempDir dir;
    const fs::path folder = dir / "readonly";
    fs::create_directory(folder);
    const fs::path song = folder / "song.mp3";
    testsupport::writeMp3File(song, {"Kept", "Kept", "Kept", 20, {}});
    const std::string bytes = testsupport::readFile(song);
    // Others may enter the temp folder, so an unprivileged child can reach the song inside it.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Nobody has write access to the folder, so no new file can be created beside the song, even
    // by its owner.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read
                                | fs::perms::others_exec);
    fs::permissions(song, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child drops to this id only when it runs as root; exit code 3 marks a failed switch
        // apart from a wrong error.
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        const std::string error = audio::saveId3Fields(song, {"New", "New", "New", 0, 0, "", ""}, base::TextLookup());
        ::_exit(error.find("Permission denied") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with the folder's refusal";
    EXPECT_EQ(testsupport::readFile(song), bytes);
    EXPECT_EQ(audio::readId3Fields(song)->title, "Kept");
    EXPECT_EQ(filesIn(folder), 1u);
    // Removing the song afterward needs write access to its folder, so the owner gets it back.
    fs::permissions(folder, fs::perms::owner_all);
}

} // namespace
