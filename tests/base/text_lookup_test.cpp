#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "support/temp_dir.h"

using base::TextLookup;

TEST(TextLookup, FallsBackToBuiltInText)
{
    TextLookup builtIn;
    EXPECT_EQ(builtIn.text(172), "The audio CD is burned successfully!");

    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang_tst.ini", "[STRINGS]\n172=\n");
    TextLookup emptyEntry(dir / "lang_tst.ini");
    EXPECT_EQ(emptyEntry.text(172), "The audio CD is burned successfully!");
}

TEST(TextLookup, ReplacesEscapesInMessagesButNotTabsInControls)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang_tst.ini", "[STRINGS]\n172=one\\ntwo\\tthree\n[MAIN_WINDOW]\n1000=a\\nb\\tc\n");
    TextLookup lookup(dir / "lang_tst.ini");
    EXPECT_EQ(lookup.text(172), "one\ntwo\tthree");
    EXPECT_EQ(lookup.controlText("MAIN_WINDOW", "1000"), "a\nb\\tc");
    EXPECT_EQ(lookup.lookup("main_window", "1000"), "a\nb\tc");
}

TEST(TextLookup, TranslationWithOtherConversionsIsNotUsedAsFormat)
{
    EXPECT_EQ(base::printfConversions("%d of %02d, %s %%"), "d d s ");
    EXPECT_EQ(base::printfConversions("%ld"), "ld ");
    EXPECT_NE(base::printfConversions("%s"), base::printfConversions("%n"));
}
