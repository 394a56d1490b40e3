/*
 * Tests the start-up path of the application: locale names become language ids, that id is merged
 * into device.txt, the auto-play action is cleared and put back, and startUp picks the language
 * file from the settings or, on a first start, from the locale. ScriptedVerb stands in for the
 * system's default action: it returns a fixed value from read and records every write in a vector
 * that the test owns. ScopedLocale sets LC_ALL for one loop pass, so each startUp call sees the
 * locale of its own case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/auto_play.h"
#include "app/startup.h"
#include "app/system_language_id.h"
#include "base/ini_profile.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SystemLanguageId, LocaleNamesBecomeWindowsLanguageIds)
{
    // Each case pairs a locale string with the id expected for it; "C", "POSIX", "C.UTF-8", an
    // unknown "xx_YY" and the empty string all expect the same id as en_US.
    const struct {
        const char* locale;
        const char* id;
    } cases[] = {
        {"en_US.UTF-8", "0409"}, {"de_DE.UTF-8", "0407"}, {"de_AT", "0C07"},      {"de_CH.utf8", "0807"},
        {"en_GB.UTF-8", "0809"}, {"fr_CA", "0C0C"},       {"fr_FR@euro", "040C"}, {"pt_BR.UTF-8", "0416"},
        {"pt_PT", "0816"},       {"zh_CN.GB18030", "0804"}, {"zh_TW", "0404"},    {"ja_JP.EUC-JP", "0411"},
        {"es_ES", "0C0A"},       {"it", "0410"},          {"C", "0409"},          {"POSIX", "0409"},
        {"C.UTF-8", "0409"},     {"xx_YY", "0409"},       {"", "0409"},
    };
    // Streaming the locale into the failure message shows which case failed, since all cases share
    // one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(app::windowsLanguageId(c.locale), c.id) << c.locale;
}

TEST(SystemLanguageId, IsWrittenIntoDeviceTxtBesideItsOtherSections)
{
    testsupport::TempDir dir;
    // The file already holds a [Current] section, so the test can check that writing the language
    // does not drop the other sections.
    testsupport::writeFile(dir / "device.txt", "[Current]\nDevice=2\n");
    ASSERT_TRUE(app::writeLanguageId(dir / "device.txt", "de_DE.UTF-8"));
    const base::IniProfile file(dir / "device.txt");
    EXPECT_EQ(file.readString("Language", "LangID"), "0407");
    // Reading Device back as 2 shows the existing section was kept when [Language] was added.
    EXPECT_EQ(file.readInt("Current", "Device", 0), 2);
}

// A scripted default action for inserted audio CDs.
class ScriptedVerb final : public app::AutoPlayVerb {
public:
    // current is what read() reports as the present action, with nullopt meaning there is none;
    // writes is held by reference, so the vector must outlive the verb.
    ScriptedVerb(std::optional<std::string> current, std::vector<std::string>& writes)
        : current_(std::move(current)), writes_(writes)
    {
    }
    std::optional<std::string> read() override { return current_; }
    void write(const std::string& verb) override { writes_.push_back(verb); }

private:
    std::optional<std::string> current_;
    std::vector<std::string>& writes_;
};

TEST(AutoPlaySuppression, ClearsTheActionWhileItLivesAndRestoresIt)
{
    std::vector<std::string> writes;
    {
        // The suppression writes the empty action at once, then "Open" again when it is destroyed
        // at the closing brace.
        app::AutoPlaySuppression suppression(std::make_unique<ScriptedVerb>("Open", writes));
        EXPECT_TRUE(suppression.active());
        EXPECT_EQ(writes, std::vector<std::string>{""});
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"", "Open"}));
}

TEST(AutoPlaySuppression, ChangesNothingWithoutTheSetting)
{
    std::vector<std::string> writes;
    {
        // With no current action, the suppression is inactive and must make no write at all, not
        // even on destruction.
        app::AutoPlaySuppression suppression(std::make_unique<ScriptedVerb>(std::nullopt, writes));
        EXPECT_FALSE(suppression.active());
    }
    EXPECT_TRUE(writes.empty());
    // Linux has no system-wide action: the program's own never changes anything.
    EXPECT_FALSE(app::systemAutoPlayVerb()->read().has_value());
}

// Start-up records the user's language in device.txt and opens the chosen
// language with its help pages, though "HelpFile" is never saved.
TEST(StartUp, RecordsTheLanguageIdAndOpensTheChosenLanguageWithItsHelp)
{
    testsupport::TempDir dir;
    const fs::path data = fs::path(SONATRIX_SOURCE_TREE) / "data";
    // Only [MISC] Language is written, with a path to the German file under the data folder, so
    // startUp must load that file.
    testsupport::writeFile(dir / "sntx_setting.ini",
                           "[MISC]\nLanguage=" + (data / "Language" / "lang_deu.ini").string() + "\n");
    std::string error;
    const std::unique_ptr<app::Application> application = app::startUp(dir.path(), error);
    ASSERT_TRUE(application) << error;

    const std::string id = base::IniProfile(dir / "device.txt").readString("Language", "LangID");
    // The expected id comes from the same mapping applied to the running user's locale, so the
    // check holds on any desktop language.
    EXPECT_EQ(id, app::windowsLanguageId(app::userLocaleName()));
    EXPECT_EQ(application->texts().text(172), "Die Audio-CD wurde erfolgreich gebrannt!");
    // The help file takes the language file's name without its extension, though the settings file
    // never named one.
    EXPECT_EQ(fs::path(application->settings().helpFile).filename(), "lang_deu");
}

// Sets LC_ALL for one test and puts the old value back.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
    {
        // getenv's pointer is copied into a string before setenv runs, because the environment
        // change may invalidate it.
        if (const char* old = std::getenv("LC_ALL"))
            old_ = old;
        ::setenv("LC_ALL", name, 1);
    }
    ~ScopedLocale()
    {
        // An LC_ALL that was unset before is removed again rather than left as an empty value.
        if (old_)
            ::setenv("LC_ALL", old_->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> old_;
};

// A first start follows the desktop's language when a file is installed for
// it; a later start keeps what the settings say.
TEST(StartUp, FirstStartTakesTheLanguageOfTheLocale)
{
    // text172 is the string the loaded language file must give for id 172: German only when the
    // locale is German, no settings exist, and a German file is installed.
    const struct {
        const char* locale;
        bool settingsExist;
        const char* text172;
    } cases[] = {
        {"de_DE.UTF-8", false, "Die Audio-CD wurde erfolgreich gebrannt!"},
        {"de_AT", false, "Die Audio-CD wurde erfolgreich gebrannt!"},
        {"en_US.UTF-8", false, "The audio CD is burned successfully!"},
        {"fr_FR.UTF-8", false, "The audio CD is burned successfully!"}, // no French file
        {"C", false, "The audio CD is burned successfully!"},
        {"de_DE.UTF-8", true, "The audio CD is burned successfully!"},
    };
    for (const auto& c : cases) {
        // The locale is set before the temp folder is made and is put back only after that folder
        // is gone, once per pass.
        const ScopedLocale locale(c.locale);
        testsupport::TempDir dir;
        if (c.settingsExist)
            testsupport::writeFile(dir / "sntx_setting.ini", "[GENERAL]\nSourcePath=/\n");
        std::string error;
        const std::unique_ptr<app::Application> application = app::startUp(dir.path(), error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(application->texts().text(172), c.text172) << c.locale << " " << c.settingsExist;
    }
}

} // namespace
