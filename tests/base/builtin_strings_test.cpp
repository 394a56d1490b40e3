#include "base/builtin_strings.h"

#include <gtest/gtest.h>

#include "base/text_lookup.h"

namespace {

TEST(BuiltinStrings, TextsKeepTheirLineBreaksTabsAndBlanks)
{
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {
             Case{119, "Can't open file %s.\n"},
             Case{109, "Error while selecting CDRW-ROM speed. "},
             Case{164, "Total Tracks : %d\nTotal Length : %02d:%02d\nTime Elapsed: %02d:%02d"},
             Case{175, "Total Tracks:%d  Total Length: %02d:%02d"},
             Case{187, "%dkbit\t\t%dframes\n"},
             Case{245, "Total %d tracks selected, Length : %02d:%02d:%2d"},
             Case{343, "No CD-RW disc found.  Please insert the CD-RW disc to be erased."},
         })
        EXPECT_EQ(base::builtinText(c.id), c.text) << c.id;
}

TEST(BuiltinStrings, UnknownNumbersHaveNoText)
{
    EXPECT_TRUE(base::builtinText(0).empty());
    EXPECT_TRUE(base::builtinText(118).empty());
    EXPECT_TRUE(base::builtinText(-1).empty());
    EXPECT_TRUE(base::builtinText(1000000).empty());
}

TEST(BuiltinStrings, FormatsWithTheirConversions)
{
    base::TextLookup texts;
    EXPECT_EQ(texts.format(175, 3, 12, 5), "Total Tracks:3  Total Length: 12:05");
    EXPECT_EQ(texts.format(184, 2, "Song", 3, 7), "02  Unknown Artist - Song  [03:07]");
}

} // namespace
