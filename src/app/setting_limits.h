#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/text_lookup.h"

// The limits of the numeric settings a user may change (the options sheet,
// the command line's "options set"). A value outside its limits is refused
// with a text that names the limit, and never stored.
namespace app {

struct SettingLimit {
    std::string_view key; // the settings file's key name
    int min;
    int max;
};

// The limit of a key (compared without regard to case); none for keys
// without one (texts, paths, flags).
std::optional<SettingLimit> settingLimit(std::string_view key);

// Empty when the value (decimal text) is a whole number within the key's
// limits, or the key has none; otherwise the refusal in the current language.
std::string refuseSettingValue(const base::TextLookup& texts, std::string_view key, std::string_view value);

} // namespace app
