#include "app/import_settings_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/setting_limits.h"
#include "app/settings.h"
#include "base/ini_profile.h"
#include "base/text_lookup.h"
#include "support/temp_dir.h"

// How the import's settings travel: from the settings file into an import,
// and the import dialog's choices back into the file for the next one.
namespace {

class ImportSettingsIo : public ::testing::Test {
protected:
    app::AppPaths makePaths() const
    {
        app::AppPaths p;
        p.configDir = dir / "config";
        p.tempDir = dir / "cache" / "Temp";
        return p;
    }

    app::SettingKey key(const std::string& name) const
    {
        std::string error;
        const std::optional<app::SettingKey> found = app::findSettingKey(name, texts, error);
        EXPECT_TRUE(found) << name << ": " << error;
        return found.value_or(app::SettingKey{});
    }

    // The settings as the file holds them after a save and a fresh load.
    app::Settings throughTheFile(const app::Settings& settings) const
    {
        EXPECT_TRUE(app::saveSettings(settings, paths));
        return app::loadSettings(paths);
    }

    cdimport::ImportSettings importFromText(const std::string& fileText) const
    {
        base::IniProfile profile;
        profile.parse(fileText);
        return app::importSettingsFrom(app::loadSettings(profile, paths), paths);
    }

    testsupport::TempDir dir;
    app::AppPaths paths = makePaths();
    base::TextLookup texts;
    app::Settings defaults = app::defaultSettings(paths);
};

// Every key the import reads, set to a value other than its default as a
// user would set it: each one changes the import, and the file keeps it.
TEST_F(ImportSettingsIo, EveryImportKeyReachesTheImportAndSurvivesTheFile)
{
    const struct {
        const char* key;
        std::string value;
    } changes[] = {
        {"nCDReader", "2"},
        {"UseASPIManager", "1"},
        {"CDPlayerINI", "0"},
        {"Server", "cddb.example.org:8880"},
        {"QueryScript", "/cgi/cddb"},
        {"Email", "me@example.org"},
        {"bProxy", "1"},
        {"ProxyServer", "proxy.local"},
        {"ProxyPort", "3128"},
        {"MusicBrainzServer", "http://127.0.0.1:5000"},
        {"AccurateRipServer", "http://127.0.0.1:5001/accuraterip"},
        {"TempDir", (dir / "music").string() + "/"},
        {"replaceStr1", "-"},
        {"SecureRip", "1"},
        {"ReadCacheKB", "0"},
        {"UseC2", "1"},
        {"ReadOffset", "-48"},
        {"ExtractFormat", "flac"},
    };
    const cdimport::ImportSettings untouched = app::importSettingsFrom(defaults, paths);
    app::Settings all = defaults;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.key);
        app::Settings one = defaults;
        ASSERT_EQ(app::setSetting(one, key(change.key), change.value, texts), "");
        ASSERT_EQ(app::setSetting(all, key(change.key), change.value, texts), "");
        const cdimport::ImportSettings read = app::importSettingsFrom(throughTheFile(one), paths);
        EXPECT_NE(read, untouched);
        EXPECT_EQ(read, app::importSettingsFrom(one, paths));
    }
    EXPECT_EQ(app::importSettingsFrom(throughTheFile(all), paths), app::importSettingsFrom(all, paths));
}

// What the dialog changed is what the next import starts with; the
// per-import choices (the AccurateRip check box, the rule for existing files)
// are not kept.
TEST_F(ImportSettingsIo, TheDialogsChoicesAreKeptForTheNextImport)
{
    app::Settings settings = defaults;
    cdimport::ImportSettings used = app::importSettingsFrom(settings, paths);
    used.reader = 1;
    used.secure = true;
    used.format = cdimport::TrackFormat::Flac;
    used.tempDir = (dir / "music").string() + "//";
    cdimport::ImportSettings perImport = used;
    perImport.accurateRip = true;
    perImport.existingFiles = cdimport::ExistingFile::Overwrite;

    app::keepImportSettings(perImport, settings);
    EXPECT_EQ(app::importSettingsFrom(throughTheFile(settings), paths), used);
}

// A hand-edited file beyond the range the settings table gives ReadOffset
// and ReadCacheKB is read at the range's end, the end a user may set; the
// options refuse the value past it and leave the settings as they were.
TEST_F(ImportSettingsIo, NumbersPastTheirRangeAreTakenAtItsEndFromTheFileAndRefusedFromAUser)
{
    for (const char* name : {"ReadOffset", "ReadCacheKB"}) {
        const app::SettingKey limited = key(name);
        const std::optional<app::SettingRange> range = app::settingRange(limited);
        ASSERT_TRUE(range) << name;
        for (const bool high : {false, true}) {
            SCOPED_TRACE(std::string(name) + (high ? " above" : " below"));
            const long long end = high ? range->high : range->low;
            const std::string past = std::to_string(high ? end + 1 : end - 1);

            app::Settings fromUser = defaults;
            EXPECT_NE(app::setSetting(fromUser, limited, past, texts), "");
            EXPECT_EQ(fromUser, defaults);
            ASSERT_EQ(app::setSetting(fromUser, limited, std::to_string(end), texts), "");

            const std::string file = "[" + std::string(limited.section) + "]\n" + name + "=" + past + "\n";
            EXPECT_EQ(importFromText(file), app::importSettingsFrom(fromUser, paths));
        }
    }
}

TEST_F(ImportSettingsIo, AbsentKeysGiveTheDefaults)
{
    const cdimport::ImportSettings import = importFromText("");
    EXPECT_EQ(import.cddbServer, app::kDefaultCddbServer);
    EXPECT_EQ(import.musicBrainzServer, app::kDefaultMusicBrainzServer);
    EXPECT_EQ(import.accurateRipServer, cdimport::kDefaultAccurateRipServer);
    EXPECT_EQ(import.email, app::kDefaultCddbEmail);
    EXPECT_TRUE(import.useCdPlayerDatabase);
    EXPECT_EQ(import.cdPlayerDatabase, paths.cdPlayerDatabase());
    EXPECT_EQ(import.tempDir, paths.tempDir.string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(paths.tempDir));
    EXPECT_EQ(import.format, cdimport::TrackFormat::Wave);
    EXPECT_FALSE(import.secure);
    EXPECT_FALSE(import.useProxy);
}

// Values the file may hold but the import cannot use fall back to what it
// can: no temporary folder at the root of the file system, the default
// AccurateRip server, WAVE files.
TEST_F(ImportSettingsIo, UnusableValuesFallBackToUsableOnes)
{
    const cdimport::ImportSettings fallback = importFromText("");
    EXPECT_EQ(importFromText("[Reader]\nTempDir=\n").tempDir, paths.tempDir.string());
    EXPECT_EQ(importFromText("[CDDB]\nAccurateRipServer=\n"), fallback);
    EXPECT_EQ(importFromText("[Reader]\nExtractFormat=ogg\n"), fallback);
}

} // namespace
