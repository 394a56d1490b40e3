#include "app/language_files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class LanguageFilesTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    app::AppPaths paths = makePaths();

    app::AppPaths makePaths() const
    {
        app::AppPaths p;
        p.programDir = dir.path();
        p.dataDir = dir / "data";
        p.configDir = dir / "config";
        p.tempDir = dir / "Temp";
        fs::create_directories(p.languageDir());
        fs::create_directories(p.helpDir());
        fs::create_directories(p.configDir);
        return p;
    }
    void language(const std::string& name, const std::string& text)
    {
        testsupport::writeFile(paths.languageDir() / name, text);
    }
    void helpPages(const std::string& folder)
    {
        fs::create_directories(paths.helpDir() / folder);
        testsupport::writeFile(paths.helpDir() / folder / "intro.html", "<p>help</p>");
    }
};

TEST_F(LanguageFilesTest, CurrentFileIsTheSettingWhenItExistsElseEnglish)
{
    language("lang_deu.ini", "[General]\nLanguage=Deutsch\n");
    app::Settings s = app::defaultSettings(paths);
    s.language = (paths.languageDir() / "lang_deu.ini").string();
    EXPECT_EQ(app::currentLanguageFile(s, paths), paths.languageDir() / "lang_deu.ini");

    s.language = (paths.languageDir() / "lang_xyz.ini").string();
    EXPECT_EQ(app::currentLanguageFile(s, paths), paths.languageDir() / "lang_eng.ini");
}

TEST_F(LanguageFilesTest, LookupFollowsTheSettingsFile)
{
    language("lang_deu.ini", "[STRINGS]\n172=Die Audio-CD ist fertig!\n158=\n119=Kann %s nicht\\n\\toeffnen\n");
    testsupport::writeFile(paths.settingsFile(),
                           "[MISC]\nLanguage=" + (paths.languageDir() / "lang_deu.ini").string() + "\n");

    base::TextLookup texts = app::textLookupFromSettingsFile(paths);
    EXPECT_EQ(texts.text(172), "Die Audio-CD ist fertig!");
    EXPECT_EQ(texts.text(158), "Please insert a blank CDR."); // empty entry: the built-in text
    EXPECT_EQ(texts.format(119, "x.wav"), "Kann x.wav nicht\n\toeffnen");
    EXPECT_FALSE(fs::exists(paths.tempDir)); // reading the language creates nothing
}

TEST_F(LanguageFilesTest, MissingLanguageFileGivesEnglish)
{
    base::TextLookup texts = app::textLookupFromSettingsFile(paths);
    EXPECT_EQ(texts.format(120, "a.wav"), "Read file a.wav error.\n");
}

TEST_F(LanguageFilesTest, DiscoveryOffersNamedLanguagesWithTheirHelp)
{
    language("lang_eng.ini", "[General]\nLanguage=English\n");
    language("lang_deu.ini", "[general]\nlanguage=Deutsch\n");
    language("lang_fra.ini", "[STRINGS]\n172=Fini\n"); // no display name
    language("lang_ita.ini", "[General]\nLanguage=\n"); // an empty one
    language("lang_de.ini", "[General]\nLanguage=Kurz\n"); // not three characters
    language("other.ini", "[General]\nLanguage=Other\n");
    helpPages("lang_deu");

    std::vector<app::LanguageEntry> found = app::discoverLanguages(paths);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Deutsch");
    EXPECT_EQ(found[0].file, paths.languageDir() / "lang_deu.ini");
    EXPECT_EQ(found[0].help, paths.helpDir() / "lang_deu");
    EXPECT_EQ(found[1].name, "English");
    EXPECT_EQ(found[1].help, paths.helpDir() / "lang_eng"); // no help of its own: English
}

// The menu's commands 58000 + index choose a language, setting "Language"
// and "HelpFile" and reloading the texts; another number chooses English.
TEST_F(LanguageFilesTest, ACommandSwitchesLanguageAndHelpAndOthersGiveEnglish)
{
    language("lang_deu.ini", "[General]\nLanguage=Deutsch\n[STRINGS]\n172=Fertig!\n");
    helpPages("lang_deu");
    const std::vector<app::LanguageEntry> found = app::discoverLanguages(paths);
    app::Settings s = app::defaultSettings(paths);
    base::TextLookup texts;
    int reapplied = 0;
    const base::TextLookup::Subscription subscription = texts.subscribe([&] { ++reapplied; });

    app::switchLanguage(app::languageForCommand(found, app::kLanguageCommandBase, paths), s, texts);
    EXPECT_EQ(s.language, (paths.languageDir() / "lang_deu.ini").string());
    EXPECT_EQ(s.helpFile, (paths.helpDir() / "lang_deu").string());
    EXPECT_EQ(texts.text(172), "Fertig!");
    EXPECT_EQ(reapplied, 1);

    for (int command : {app::kLanguageCommandBase + 1, app::kLanguageCommandBase - 1, 0}) {
        const app::LanguageEntry english = app::languageForCommand(found, command, paths);
        EXPECT_EQ(english.file, paths.languageDir() / "lang_eng.ini") << command;
        EXPECT_EQ(english.help, paths.helpDir() / "lang_eng") << command;
    }
}

TEST_F(LanguageFilesTest, HelpOpensTheLanguagesPagesElseTheEnglishOnes)
{
    app::Settings s = app::defaultSettings(paths);
    s.helpFile = (paths.helpDir() / "lang_deu").string();
    EXPECT_EQ(app::helpStartPage(s, paths), fs::path()); // no help at all

    helpPages("lang_eng");
    EXPECT_EQ(app::helpStartPage(s, paths), paths.helpDir() / "lang_eng" / "intro.html");

    helpPages("lang_deu");
    EXPECT_EQ(app::helpStartPage(s, paths), paths.helpDir() / "lang_deu" / "intro.html");
}

TEST(ShippedLanguageFiles, EnglishAndGermanAreOfferedWithTheirHelp)
{
    app::AppPaths p;
    p.dataDir = fs::path(SONATRIX_SOURCE_TREE) / "data";
    std::vector<app::LanguageEntry> found = app::discoverLanguages(p);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Deutsch");
    EXPECT_EQ(found[0].help, p.helpDir() / "lang_deu");
    EXPECT_EQ(found[1].file.filename(), "lang_eng.ini");
    EXPECT_EQ(found[1].name, "English");
    EXPECT_EQ(found[1].help, p.helpDir() / "lang_eng");
    for (const auto& language : found)
        for (const char* page : {"intro.html", "layouts.html", "burning.html", "images.html", "import.html",
                                 "player.html", "options.html", "cli.html"})
            EXPECT_TRUE(fs::is_regular_file(language.help / page)) << language.help / page;
}

} // namespace
