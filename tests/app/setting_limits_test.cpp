#include "app/setting_limits.h"

#include <gtest/gtest.h>

namespace {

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
