#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "base/text_lookup.h"

// The limits of the settings a user may change, shared by every place that
// takes a value from a user, so that a value outside them is refused with a
// text that names the limit and is never stored.
namespace app {

// The whole numbers an integer setting may take, both ends included.
struct SettingRange {
    int low;
    int high;
};

// The range of an integer key; nullopt for a key that takes any int.
std::optional<SettingRange> settingRange(const SettingKey& key);

// The key named "Name" or "Section.Name" (section and name compared without
// regard to case, as the file compares them). Nullopt, with the text that
// says why in error, for a name no key has or that more than one key has.
std::optional<SettingKey> findSettingKey(std::string_view name, const base::TextLookup& texts, std::string& error);

// "SECTION.KEY", the name that always finds the key.
std::string settingName(const SettingKey& key);

// The value of the key in settings as the file stores it.
std::string settingText(const Settings& settings, const SettingKey& key);

// Stores value in the key's member when the key may be written and the value
// is within its limits (a whole number in its range; a text of at most
// maxBytes bytes). Empty on success, else the text that names the limit;
// settings then stay as they were.
std::string setSetting(Settings& settings, const SettingKey& key, std::string_view value,
                       const base::TextLookup& texts);

// The options sheet's view of the same limits: a key by its name alone
// (compared without regard to case).
struct SettingLimit {
    std::string_view key;
    int min;
    int max; // INT_MAX: no upper limit
};
std::optional<SettingLimit> settingLimit(std::string_view key);

// Empty when the value (decimal text) is a whole number within the key's
// limits, or the key has none; otherwise the refusal in the current
// language, shown next to the field.
std::string refuseSettingValue(const base::TextLookup& texts, std::string_view key, std::string_view value);

} // namespace app
