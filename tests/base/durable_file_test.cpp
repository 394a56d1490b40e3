// Durable writes through real symbolic links: the link stays a link and the
// file it points to gets the new bytes; failures come back with the system's
// reason.
#include "base/durable_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/ini_profile.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::size_t filesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(DurableFile, WritesThroughSymbolicLinks)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "dotfiles" / "deep");
    fs::create_directories(dir / "config");
    testsupport::writeFile(dir / "dotfiles" / "deep" / "sntx_setting.ini", "[GENERAL]\nrecorder=1\n");
    ::chmod((dir / "dotfiles" / "deep" / "sntx_setting.ini").c_str(), 0600);
    // config/sntx_setting.ini -> ../dotfiles/current.ini -> deep/sntx_setting.ini (relative, in a chain)
    fs::create_symlink("deep/sntx_setting.ini", dir / "dotfiles" / "current.ini");
    fs::create_symlink("../dotfiles/current.ini", dir / "config" / "sntx_setting.ini");
    const fs::path link = dir / "config" / "sntx_setting.ini";
    const fs::path target = dir / "dotfiles" / "deep" / "sntx_setting.ini";
    EXPECT_EQ(fs::path(base::linkTarget(link.string())).lexically_normal(), target);

    base::IniProfile settings(link);
    settings.set("GENERAL", "recorder", "2");
    ASSERT_TRUE(settings.save());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dir / "dotfiles" / "current.ini"));
    EXPECT_EQ(testsupport::readFile(target), "[GENERAL]\nrecorder=2\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(filesIn(dir / "config"), 1u) << "no temporary file beside the link";
    EXPECT_EQ(filesIn(dir / "dotfiles" / "deep"), 1u) << "no temporary file beside the target";

    // A link to a file that does not exist yet: the file is made where it points.
    fs::create_symlink(dir / "dotfiles" / "new.ini", dir / "config" / "Cdplayer.ini");
    ASSERT_TRUE(base::writeFileDurably((dir / "config" / "Cdplayer.ini").string(), "[1]\nTitle=x\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "config" / "Cdplayer.ini"));
    EXPECT_EQ(testsupport::readFile(dir / "dotfiles" / "new.ini"), "[1]\nTitle=x\n");

    // Links in a loop name no file: the write fails without touching them.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const base::WriteOutcome looped = base::writeFileDurably((dir / "loop-a").string(), "x");
    EXPECT_FALSE(looped);
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
}

TEST(DurableFile, FailuresGiveTheSystemsReason)
{
    testsupport::TempDir dir;
    const base::WriteOutcome missing = base::writeFileDurably((dir / "missing" / "a.ini").string(), "x");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "No such file or directory");
    EXPECT_EQ(base::syncFolderOf((dir / "missing" / "a.ini").string()).error, "No such file or directory");
    EXPECT_TRUE(base::syncFolderOf((dir / "a.ini").string()).ok());
    EXPECT_EQ(base::IniProfile().save().error, "No such file or directory");
}

} // namespace
