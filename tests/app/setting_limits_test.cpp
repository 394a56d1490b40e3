#include <gtest/gtest.h>

#include <string>

#include "app/setting_limits.h"
#include "app/settings.h"
#include "base/text_lookup.h"

// A key/value pair from a user: the key is found as the file names it, the
// value is stored only within the key's limits, and a refusal names them.
namespace app {
namespace {

const base::TextLookup texts;

SettingKey keyNamed(const std::string& name)
{
    std::string error;
    const std::optional<SettingKey> key = findSettingKey(name, texts, error);
    EXPECT_TRUE(key) << name << ": " << error;
    return key.value_or(SettingKey{});
}

TEST(SettingLimits, KeysAreFoundByNameOrSectionAndNameWithoutRegardToCase)
{
    const struct {
        const char* name;
        const char* section;
        const char* key;
    } found[] = {
        {"BurnSpeed", "GENERAL", "BurnSpeed"},   {"burnspeed", "GENERAL", "BurnSpeed"},
        {"general.BURNSPEED", "GENERAL", "BurnSpeed"}, {"Window.x", "Window", "x"},
        {"player.Y", "Player", "y"},             {"misc.UseASPIManager", "Misc", "UseASPIManager"},
        {"MISC.AlbumTitle", "MISC", "AlbumTitle"},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.name);
        const SettingKey key = keyNamed(f.name);
        EXPECT_EQ(key.section, f.section);
        EXPECT_EQ(key.name, f.key);
    }

    const struct {
        const char* name;
        const char* error;
    } refused[] = {
        {"Nope", "There is no setting Nope."},
        {"CDDB.BurnSpeed", "There is no setting CDDB.BurnSpeed."},
        {"x", "x names more than one setting: give its section, as in Window.x or Player.x."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        std::string error;
        EXPECT_FALSE(findSettingKey(r.name, texts, error));
        EXPECT_EQ(error, r.error);
    }
}

TEST(SettingLimits, ValuesWithinTheLimitsAreStoredAndOthersRefusedNamingTheLimit)
{
    const struct {
        const char* key;
        std::string value;
        const char* refusal; // empty: stored
        std::string stored;  // as the file would hold it
    } cases[] = {
        {"BurnSpeed", "5", "", "5"},
        {"BurnSpeed", "6", "GENERAL.BurnSpeed takes a whole number from 0 to 5.", ""},
        {"BurnSpeed", "-1", "GENERAL.BurnSpeed takes a whole number from 0 to 5.", ""},
        {"BurnSpeed", "2x", "GENERAL.BurnSpeed takes a whole number from 0 to 5.", ""},
        {"BurnSpeed", "", "GENERAL.BurnSpeed takes a whole number from 0 to 5.", ""},
        {"driver", "3", "GENERAL.driver takes a whole number from 0 to 2.", ""},
        {"normalizeRatio", "100", "", "100"},
        {"normalizeRatio", "101", "GENERAL.normalizeRatio takes a whole number from 1 to 100.", ""},
        {"minRatio", "0", "GENERAL.minRatio takes a whole number from 1 to 100.", ""},
        {"BackgroundColor", "0xFFFFFF", "", "16777215"},
        {"BackgroundColor", "16777216", "MISC.BackgroundColor takes a whole number from 0 to 16777215.", ""},
        {"MP3DecoderWatchDog", "409599", "MISC.MP3DecoderWatchDog takes a whole number from 409600 to 2147483647.", ""},
        {"ProxyPort", "65536", "CDDB.ProxyPort takes a whole number from 1 to 65535.", ""},
        {"CDRomType", "11", "", "11"},
        {"CDRomType", "12", "Reader.CDRomType takes a whole number from 0 to 11.", ""},
        {"Window.x", "-40", "", "-40"},
        {"Window.x", "99999999999", "Window.x takes a whole number from -2147483648 to 2147483647.", ""},
        {"RetryTimes", "3", "The setting MISC.RetryTimes is read only.", ""},
        {"HelpFile", "x.chm", "The setting MISC.HelpFile is read only.", ""},
        {"AlbumTitle", std::string(259, 'a'), "", std::string(259, 'a')},
        {"AlbumTitle", std::string(260, 'a'), "MISC.AlbumTitle takes a text of at most 259 bytes.", ""},
        {"TempDir", "/tmp/" + std::string(2000, 'd'), "", "/tmp/" + std::string(2000, 'd')},
        {"replaceStr1", "/", "GENERAL.replaceStr1 must not hold any of the characters * : ? \" | / \\ < > or a "
                             "control character.", ""},
        {"replaceStr1", " - ", "", " - "},
        {"ProxyPort", "0x1F90", "", "8080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.substr(0, 20));
        const SettingKey key = keyNamed(c.key);
        Settings settings;
        const Settings before = settings;
        EXPECT_EQ(setSetting(settings, key, c.value, texts), c.refusal);
        if (*c.refusal == '\0')
            EXPECT_EQ(settingText(settings, key), c.stored);
        else
            EXPECT_EQ(settings, before);
    }
}

// The options sheet's words for the same checks, shown next to the field.
TEST(SettingLimits, FieldRefusalsNameTheLimitInTheSheetsWords)
{
    struct Case {
        const char* key;
        std::string value;
        const char* refusal; // empty: allowed
    };
    const Case cases[] = {
        {"normalizeRatio", "97", ""},
        {"NORMALIZERATIO", " 100 ", ""},   // keys compare without case, blanks around the number are fine
        {"normalizeRatio", "0", "Enter a whole number from 1 to 100."},
        {"minRatio", "9x", "Enter a whole number from 1 to 100."},
        {"minRatio", "", "Enter a whole number from 1 to 100."},
        {"ProxyPort", "0x1F90", ""},       // the parser that checks is the one that stores
        {"ProxyPort", "65536", "Enter a whole number from 1 to 65535."},
        {"MP3DecoderWatchDog", "409599", "Enter a whole number of at least 409600."},
        {"MP3DecoderWatchDog", "99999999999", "Enter a whole number of at least 409600."},
        {"Server", std::string(1023, 's'), ""},
        {"Server", std::string(1024, 's'), "Enter a text of at most 1023 bytes."},
        {"replaceStr1", "-", ""},
        {"replaceStr1", "/", "Enter a text without * : ? \" | / \\ < > or control characters."},
        {"replaceStr1", "a\tb", "Enter a text without * : ? \" | / \\ < > or control characters."},
        {"TempDir", "/tmp/" + std::string(2000, 'd'), ""}, // paths are never cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.substr(0, 20));
        const SettingKey key = keyNamed(c.key);
        EXPECT_EQ(fieldRefusal(texts, key, checkSettingValue(key, c.value)), c.refusal);
        Settings settings;
        EXPECT_EQ(storeSettingValue(settings, key, c.value) == SettingProblem::None, *c.refusal == '\0');
    }
    Settings stored;
    ASSERT_EQ(storeSettingValue(stored, keyNamed("ProxyPort"), "0x1F90"), SettingProblem::None);
    EXPECT_EQ(stored.proxyPort, 8080);
}

// Levels that contradict each other are refused whichever of the two moves,
// and nothing is stored.
TEST(SettingLimits, TheLowestLevelMayNotRiseAboveTheHighest)
{
    Settings settings; // minRatio 90, maxRatio 99
    const Settings before = settings;
    EXPECT_EQ(setSetting(settings, keyNamed("minRatio"), "100", texts),
              "The lowest normalisation level (GENERAL.minRatio, 100) must not be above the highest "
              "(GENERAL.maxRatio, 99).");
    EXPECT_EQ(setSetting(settings, keyNamed("maxRatio"), "80", texts),
              "The lowest normalisation level (GENERAL.minRatio, 90) must not be above the highest "
              "(GENERAL.maxRatio, 80).");
    EXPECT_EQ(settings, before);
    EXPECT_EQ(setSetting(settings, keyNamed("minRatio"), "99", texts), "");
    EXPECT_EQ(checkSettingLevels(settings), SettingProblem::None);
    settings.minRatio = 100;
    EXPECT_EQ(checkSettingLevels(settings), SettingProblem::LevelsCrossed);
    EXPECT_EQ(fieldRefusal(texts, keyNamed("minRatio"), SettingProblem::LevelsCrossed),
              "The lowest level must not be above the highest level.");
}

// Every key states its limits in its one entry.
TEST(SettingLimits, EveryKeyHasItsLimits)
{
    for (const SettingKey& key : settingKeys()) {
        SCOPED_TRACE(settingName(key));
        if (key.number)
            EXPECT_TRUE(key.range.given());
        else
            EXPECT_TRUE(key.path || key.maxBytes > 0);
    }
}

} // namespace
} // namespace app
