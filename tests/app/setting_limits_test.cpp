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

TEST(SettingLimits, ValuesAreCheckedAgainstTheirKeysLimits)
{
    struct Case {
        const char* key;
        const char* value;
        const char* refusal; // empty: allowed
    };
    const Case cases[] = {
        {"normalizeRatio", "97", ""},
        {"NORMALIZERATIO", " 100 ", ""},   // keys compare without case, blanks around the number are fine
        {"normalizeRatio", "0", "Enter a whole number from 1 to 100."},
        {"maxRatio", "101", "Enter a whole number from 1 to 100."},
        {"minRatio", "9x", "Enter a whole number from 1 to 100."},
        {"minRatio", "", "Enter a whole number from 1 to 100."},
        {"ProxyPort", "65535", ""},
        {"ProxyPort", "65536", "Enter a whole number from 1 to 65535."},
        {"MP3DecoderWatchDog", "409599", "Enter a whole number of at least 409600."},
        {"MP3DecoderWatchDog", "99999999999", "Enter a whole number from 409600 to 2147483647."},
        {"CDRomType", "11", ""},
        {"CDRomType", "-1", "Enter a whole number from 0 to 11."},
        {"BackgroundColor", "16777216", "Enter a whole number from 0 to 16777215."},
        {"Server", "anything at all", ""}, // texts have no limits
    };
    const base::TextLookup texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        EXPECT_EQ(app::refuseSettingValue(texts, c.key, c.value), c.refusal);
    }
    EXPECT_FALSE(app::settingLimit("Email").has_value());
    EXPECT_EQ(app::settingLimit("driver")->max, 2);
}

} // namespace
} // namespace app
