#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "base/text_lookup.h"

// The limits of the settings a user may change, as each key's entry states
// them, shared by every place that takes a value from a user (the options
// sheet, "options set"): a value outside them is refused with a text that
// names the limit and is never stored. One parser reads the numbers for all.
namespace app {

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

// Why a value does not fit its key, if it does not.
enum class SettingProblem {
    None,
    ReadOnly,
    NotInRange,       // not a whole number, or outside the key's range
    TooLong,          // a text of more than the key's bytes
    NotAllowedInName, // a character a file name cannot hold, where the text becomes part of one
    LevelsCrossed,    // the lowest normalisation level above the highest
};

// The check of one value against its key's entry (the same for every caller).
SettingProblem checkSettingValue(const SettingKey& key, std::string_view value);
// The check across keys: the lowest normalisation level ("minRatio") is not
// above the highest ("maxRatio").
SettingProblem checkSettingLevels(const Settings& settings);

// Stores value in the key's member when the key may be written and the value
// fits it (checkSettingValue), read with the one parser; the problem
// otherwise, and settings stay as they were. The check across keys is the
// caller's, once every value is in (the options sheet changes several).
SettingProblem storeSettingValue(Settings& settings, const SettingKey& key, std::string_view value);

// Stores value in the key's member when the key may be written, the value is
// within its limits and the settings then still agree with each other.
// Empty on success, else the text that names the limit ("options set");
// settings then stay as they were.
std::string setSetting(Settings& settings, const SettingKey& key, std::string_view value,
                       const base::TextLookup& texts);

// The options sheet's words for a problem of the key's field, shown next to
// it in the current language; empty for None.
std::string fieldRefusal(const base::TextLookup& texts, const SettingKey& key, SettingProblem problem);

} // namespace app
