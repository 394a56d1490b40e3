// The options sheet through its widgets: every field is checked against its
// setting's entry with the parser that stores it, and settings that
// contradict each other are refused next to the field.
#include "ui/options_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <optional>

#include "app/setting_limits.h"
#include "app/settings.h"
#include "base/text_lookup.h"

namespace ui {
namespace {

class OptionsSheet : public ::testing::Test {
protected:
    // Types the values into their fields and presses OK: the settings handed
    // on, or nothing when the sheet refused.
    std::optional<app::Settings> accept(const std::vector<std::pair<const char*, std::string>>& values)
    {
        applied.reset();
        for (const auto& [key, value] : values)
            sheet.findChild<QLineEdit*>(key)->setText(QString::fromStdString(value));
        sheet.accept();
        return applied;
    }
    std::string refusal(const char* key) const { return sheet.refusal(key).toStdString(); }

    base::TextLookup texts;
    app::Settings settings;
    std::optional<app::Settings> applied;
    OptionsDialog sheet{settings, OptionsChoices{{"Recorder"}, {"Reader"}, {"1x", "2x"}}, texts,
                        [this](app::Settings& chosen) {
                            applied = chosen;
                            return true;
                        }};
};

TEST_F(OptionsSheet, FieldsOutsideTheirSettingsLimitsAreRefusedNextToThemAndNothingIsHandedOn)
{
    const std::string longText(1024, 's');
    struct Case {
        const char* key;
        std::string value;
        const char* refusal;
    };
    const Case cases[] = {
        {"ProxyPort", "0", "Enter a whole number from 1 to 65535."},
        {"ProxyPort", "80 80", "Enter a whole number from 1 to 65535."},
        {"Server", longText, "Enter a text of at most 1023 bytes."},
        {"ProxyServer", longText, "Enter a text of at most 1023 bytes."},
        {"replaceStr1", "/", "Enter a text without * : ? \" | / \\ < > or control characters."},
        {"normalizeRatio", "150", "Enter a whole number from 1 to 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(accept({{c.key, c.value}}));
        EXPECT_EQ(refusal(c.key), c.refusal);
        sheet.findChild<QLineEdit*>(c.key)->setText(QString::fromStdString(app::settingText(settings, [&] {
            std::string unused;
            return *app::findSettingKey(c.key, texts, unused);
        }())));
    }
}

TEST_F(OptionsSheet, ContradictingLevelsAreRefusedNextToTheLowestLevel)
{
    EXPECT_FALSE(accept({{"minRatio", "100"}, {"maxRatio", "99"}}));
    EXPECT_EQ(refusal("minRatio"), "The lowest level must not be above the highest level.");
    EXPECT_EQ(refusal("maxRatio"), "");
    // Both levels move in one go: checked together, not one after the other.
    const std::optional<app::Settings> chosen = accept({{"minRatio", "50"}, {"maxRatio", "60"}});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->minRatio, 50);
    EXPECT_EQ(chosen->maxRatio, 60);
    EXPECT_EQ(refusal("minRatio"), "");
}

TEST_F(OptionsSheet, ValuesAreStoredAsTheyWereChecked)
{
    const std::optional<app::Settings> chosen = accept({{"ProxyPort", " 0x1F90 "},
                                                        {"Server", std::string(1023, 's')},
                                                        {"replaceStr1", " - "},
                                                        {"MP3DecoderWatchDog", "409600"}});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->proxyPort, 8080);
    EXPECT_EQ(chosen->cddbServer, std::string(1023, 's'));
    EXPECT_EQ(chosen->replaceString, " - ");
    EXPECT_EQ(chosen->mp3DecoderWatchDog, 409600);
}

} // namespace
} // namespace ui
