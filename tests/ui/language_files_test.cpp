// The shipped language files: English is the built-in tables written out,
// German translates every entry of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/builtin_controls.h"
#include "base/builtin_strings.h"
#include "base/ini_profile.h"
#include "base/text_lookup.h"
#include "support/temp_dir.h"
#include "ui/english_language_file.h"
#include "ui/main_menu_texts.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

const fs::path kLanguageDir = fs::path(SONATRIX_SOURCE_DIR) / "data" / "Language";

std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EnglishLanguageFile, TheShippedFileIsTheBuiltInTablesWrittenOut)
{
    EXPECT_TRUE(fileText(kLanguageDir / "lang_eng.ini") == englishLanguageFileText())
        << "data/Language/lang_eng.ini differs from the built-in texts; "
           "rewrite it with: cmake --build <build dir> --target update-lang-eng";
}

TEST(EnglishLanguageFile, ValuesKeepBreaksTabsAndBlanksAtTheEnds)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Title", "Title"},
        {"one\ntwo\tthree", "one\\ntwo\\tthree"},
        {" (File: %s)\n", "\" (File: %s)\\n\""},
        {"speed. ", "\"speed. \""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageFileValue(c.text), c.written) << c.text;
}

// Read back through the lookup, the generated file gives every built-in text
// unchanged: no blank, break or tab is lost on the way.
TEST(EnglishLanguageFile, ReadsBackAsTheBuiltInTexts)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang_eng.ini", englishLanguageFileText());
    const base::TextLookup texts(dir / "lang_eng.ini");
    const base::IniProfile file(dir / "lang_eng.ini");

    EXPECT_EQ(file.readString("General", "Language"), "English");
    for (const base::BuiltinString& message : base::builtinStrings()) {
        ASSERT_TRUE(file.hasKey("STRINGS", std::to_string(message.id))) << message.id;
        EXPECT_EQ(texts.text(message.id), message.text) << message.id;
    }
    for (const MenuText& item : mainMenuTexts())
        EXPECT_EQ(file.readString("MAIN_MENU", item.key), item.builtIn) << item.key;
    for (const base::BuiltinControlText& control : base::builtinControlTexts())
        EXPECT_EQ(file.readString(control.section, control.key), control.text)
            << control.section << "/" << control.key;
}

// Every key of the English file has a German text (and the German file has
// no key the program does not know); every translated message takes the
// same printf arguments, or the lookup would refuse it.
TEST(GermanLanguageFile, TranslatesEveryEntryWithTheSameConversions)
{
    const base::IniProfile english(kLanguageDir / "lang_eng.ini");
    const base::IniProfile german(kLanguageDir / "lang_deu.ini");
    EXPECT_EQ(german.readString("General", "Language"), "Deutsch");
    for (const std::string& section : english.sectionNames()) {
        for (const std::string& key : english.keyNames(section)) {
            const std::string text = german.readString(section, key);
            EXPECT_FALSE(text.empty()) << "lang_deu.ini lacks " << section << "/" << key;
            if (section == "STRINGS") {
                EXPECT_EQ(base::printfConversions(text), base::printfConversions(english.readString(section, key)))
                    << "STRINGS/" << key;
            }
        }
    }
    for (const std::string& section : german.sectionNames())
        for (const std::string& key : german.keyNames(section))
            EXPECT_TRUE(english.hasKey(section, key)) << "lang_deu.ini has an unknown key " << section << "/" << key;

    const base::TextLookup texts(kLanguageDir / "lang_deu.ini");
    EXPECT_EQ(texts.format(219, 7), "Titel 07");
    EXPECT_EQ(texts.controlText("ERASE_DIALOG", "Title"), "CD-RW löschen");
}

} // namespace
} // namespace ui
