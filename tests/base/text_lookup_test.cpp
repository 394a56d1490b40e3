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

// A language file whose texts carry other conversions than the built-in
// ones: the built-in text is the format, so nothing reads an argument that
// is not there; texts with the same conversions are used.
TEST(TextLookup, TranslationWithOtherConversionsIsNotUsedAsFormat)
{
    EXPECT_EQ(base::printfConversions("%d of %02d, %s %%"), "d d s ");
    EXPECT_EQ(base::printfConversions("%ld"), "ld ");

    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang_tst.ini",
                           "[STRINGS]\n"
                           "104=Datei %s nicht lesbar.\n"       // same conversion: used
                           "119=Datei %s kaputt %n\n"           // an extra %n
                           "120=Datei %d\n"                     // another conversion
                           "131= (Datei: %s) %\n"               // a lone % at the end
                           "154=Kopf von %s %-\n");             // a lone %- at the end
    TextLookup lookup(dir / "lang_tst.ini");
    EXPECT_EQ(lookup.format(104, "a.wav"), "Datei a.wav nicht lesbar.");
    EXPECT_EQ(lookup.format(119, "a.wav"), "Can't open file a.wav.\n");
    EXPECT_EQ(lookup.format(120, "a.wav"), "Read file a.wav error.\n");
    EXPECT_EQ(lookup.format(131, "a.wav"), " (File: a.wav)\n");
    EXPECT_EQ(lookup.format(154, "a.wav"), "Error while reading wave header of file a.wav.");
}

TEST(TextLookup, LongEntriesAreCutWithoutSplittingACharacter)
{
    testsupport::TempDir dir;
    // 1,019 ASCII bytes, then "ä" (2 bytes) straddles the 1,020-byte limit.
    testsupport::writeFile(dir / "lang_tst.ini", "[STRINGS]\n172=" + std::string(1019, 'x') + "\xc3\xa4tail\n");
    TextLookup lookup(dir / "lang_tst.ini");
    EXPECT_EQ(lookup.text(172), std::string(1019, 'x'));
}

TEST(TextLookup, ReloadSwitchesTheTextsAndTellsEverySubscriber)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang_deu.ini", "[STRINGS]\n172=Die Audio-CD ist gebrannt!\n");
    TextLookup lookup;
    int heard = 0;
    {
        TextLookup::Subscription subscription = lookup.subscribe([&] { ++heard; });
        lookup.reload(dir / "lang_deu.ini");
        EXPECT_EQ(lookup.text(172), "Die Audio-CD ist gebrannt!");
        EXPECT_EQ(lookup.languageFile(), dir / "lang_deu.ini");
        EXPECT_EQ(heard, 1);
    }
    lookup.reload({});
    EXPECT_EQ(lookup.text(172), "The audio CD is burned successfully!");
    EXPECT_EQ(heard, 1);  // the subscription has ended
}

// Dialog sections fall back to the built-in table entry by entry, like the
// messages; a control keeps a backslash-t as written, a message does not.
TEST(TextLookup, DialogEntriesFallBackToTheBuiltInTable)
{
    TextLookup builtIn;
    EXPECT_EQ(builtIn.controlText("ERASE_DIALOG", "Title"), "Erase CD-RW");
    EXPECT_EQ(builtIn.lookup("erase_dialog", "title"), "Erase CD-RW");
    EXPECT_EQ(builtIn.controlText("ERASE_DIALOG", "9999"), "");
    EXPECT_EQ(builtIn.controlText("NO_SUCH_DIALOG", "Title"), "");

    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang_tst.ini",
                           "[ERASE_DIALOG]\nTitle=\n1=Art\\tdes\\nLoeschens\n[IMPORT_DIALOG]\n1000=Laufwerk:\n");
    TextLookup lookup(dir / "lang_tst.ini");
    EXPECT_EQ(lookup.controlText("ERASE_DIALOG", "Title"), "Erase CD-RW"); // empty entry
    EXPECT_EQ(lookup.controlText("ERASE_DIALOG", "1"), "Art\\tdes\nLoeschens");
    EXPECT_EQ(lookup.controlText("ERASE_DIALOG", "2"), "Cancel"); // missing entry
    EXPECT_EQ(lookup.controlText("IMPORT_DIALOG", "1000"), "Laufwerk:");

    TextLookup missingFile(dir / "lang_xyz.ini");
    EXPECT_EQ(missingFile.controlText("IMPORT_DIALOG", "1000"), "Device:");
    EXPECT_EQ(missingFile.text(172), "The audio CD is burned successfully!");
}
