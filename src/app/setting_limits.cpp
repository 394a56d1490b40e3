#include "app/setting_limits.h"

#include <charconv>
#include <limits>

#include "app/app_messages.h"
#include "app/settings.h"
#include "base/text_util.h"

namespace app {

namespace {

constexpr int kNoUpperLimit = std::numeric_limits<int>::max();
constexpr int kLargestColour = 0xFFFFFF;

constexpr SettingLimit kLimits[] = {
    {"normalizeRatio", 1, 100},
    {"maxRatio", 1, 100},
    {"minRatio", 1, 100},
    {"BurnSpeed", 0, 5},
    {"driver", 0, 2},
    {"recorder", 0, kNoUpperLimit},
    {"nCDReader", 0, kNoUpperLimit},
    {"CDRomType", 0, 11},
    {"MP3DecoderWatchDog", kMinMp3DecoderWatchDog, kNoUpperLimit},
    {"ProxyPort", 1, 65535},
    {"BackgroundColor", 0, kLargestColour},
    {"textColor", 0, kLargestColour},
    {"songNameColor", 0, kLargestColour},
    {"timeColor", 0, kLargestColour},
};

} // namespace

std::optional<SettingLimit> settingLimit(std::string_view key)
{
    for (const SettingLimit& limit : kLimits)
        if (base::equalsIgnoreCase(limit.key, key))
            return limit;
    return std::nullopt;
}

std::string refuseSettingValue(const base::TextLookup& texts, std::string_view key, std::string_view value)
{
    const std::optional<SettingLimit> limit = settingLimit(key);
    if (!limit)
        return {};
    const std::string trimmed = base::trim(value);
    long long number = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    const bool whole = error == std::errc() && end == trimmed.data() + trimmed.size() && !trimmed.empty();
    if (whole && number >= limit->min && number <= limit->max)
        return {};
    if (limit->max == kNoUpperLimit && (!whole || number < limit->min))
        return texts.format(kTextValueAtLeast, limit->min);
    return texts.format(kTextValueBetween, limit->min, limit->max);
}

} // namespace app
