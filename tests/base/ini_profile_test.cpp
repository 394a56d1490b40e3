#include <gtest/gtest.h>

#include "base/ini_profile.h"
#include "support/temp_dir.h"

using base::IniProfile;
using testsupport::TempDir;

TEST(IniProfile, ReadsCaseInsensitivelyAndTrims)
{
    IniProfile ini;
    ini.parse("; comment\n[Settings]\n  Speed =  4 \nName= \"quoted\" \n[other]\nx=1\n");
    EXPECT_EQ(ini.readString("settings", "SPEED"), "4");
    EXPECT_EQ(ini.readString("SETTINGS", "name"), "quoted");
    EXPECT_EQ(ini.readInt("Settings", "speed", 7), 4);
    EXPECT_EQ(ini.readInt("Settings", "missing", 7), 7);
    EXPECT_EQ(ini.readString("nosuch", "x", "dflt"), "dflt");
}

TEST(IniProfile, NonNumericIntegersReadAsZero)
{
    struct Case {
        const char* text;
        long long expected;
    } cases[] = {{"abc", 0}, {"", 0}, {"12abc", 12}, {"-3", -3}, {" 5", 5}};
    for (const auto& c : cases) {
        IniProfile ini;
        ini.parse(std::string("[s]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.readInt("s", "k", 99), c.expected) << c.text;
    }
}

TEST(IniProfile, WritingKeepsOtherLinesAndRewritesAtomically)
{
    TempDir dir;
    auto path = dir / "settings.ini";
    testsupport::writeFile(path, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    IniProfile ini(path);
    ASSERT_TRUE(ini.writeString("a", "X", "10"));
    ASSERT_TRUE(ini.writeString("a", "z", "new"));
    ASSERT_TRUE(ini.writeString("C", "w", "3"));
    EXPECT_EQ(testsupport::readFile(path), "; keep me\n[A]\nx=10\nz=new\n\n[B]\ny=2\n[C]\nw=3\n");
    // no temporary file is left behind
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniProfile, LineBreaksInValuesCannotInjectKeys)
{
    IniProfile ini;
    ini.set("cddb", "title", "Evil\r\n[Settings]\nSpeed=99");
    IniProfile reread;
    reread.parse(ini.serialize());
    EXPECT_EQ(reread.sectionNames().size(), 1u);
    EXPECT_EQ(reread.readString("cddb", "title"), "Evil  [Settings] Speed=99");
}

TEST(IniProfile, MissingFileIsEmptyAndUnwritableDirectoryFails)
{
    TempDir dir;
    testsupport::writeFile(dir / "plain-file", "x");
    IniProfile ini(dir / "plain-file" / "x.ini"); // a parent that is a file: unwritable even for root
    EXPECT_EQ(ini.readString("a", "b", "d"), "d");
    EXPECT_FALSE(ini.writeString("a", "b", "c"));
}
