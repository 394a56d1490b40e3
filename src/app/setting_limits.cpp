/*
 * Checks and stores setting values that a user types. kLimits gives integer keys a range by
 * section and name. parseNumber reads decimal or "0x" hexadecimal text. findSettingKey resolves a
 * typed "Name" or "Section.Name" to one key, and setSetting validates and writes a value through
 * the key's member pointer. settingLimit and refuseSettingValue look keys up by name alone,
 * ignoring section and case, and return the text that names the limit.
 */
#include "app/setting_limits.h"

#include <charconv>
#include <limits>
#include <vector>

#include "app/app_messages.h"
#include "base/text_util.h"

namespace app {

namespace {

constexpr SettingRange kFlag{0, 1};
constexpr SettingRange kColour{0, 0xFFFFFF};
constexpr SettingRange kPercent{1, 100};
constexpr SettingRange kDeviceIndex{0, 255};
constexpr SettingRange kSize{0, 65535};

// One entry of kLimits. Section and name are compared exactly by settingRange, while settingLimit
// compares the name only.
struct Limit {
    std::string_view section;
    std::string_view name;
    SettingRange range;
};

// Flags hold 0 or 1, choices their list's indexes; the percentages of the
// normalisation stay at or below full scale, so that no sample is pushed
// beyond it.
constexpr Limit kLimits[] = {
    {"GENERAL", "recorder", kDeviceIndex},
    {"GENERAL", "driver", {0, 2}},
    {"GENERAL", "NormalizeAdvance", kFlag},
    {"GENERAL", "normalizeRatio", kPercent},
    {"GENERAL", "maxRatio", kPercent},
    {"GENERAL", "minRatio", kPercent},
    {"GENERAL", "BurnSpeed", {0, 5}},
    {"GENERAL", "bNormalize", kFlag},
    {"GENERAL", "bSimulate", kFlag},
    {"GENERAL", "nCDReader", kDeviceIndex},
    {"GENERAL", "ExactLength", kFlag},
    {"GENERAL", "NormalizeMode", {0, 2}},
    {"GENERAL", "LoudnessTarget", {-30, -5}},
    {"MISC", "BackgroundColor", kColour},
    {"MISC", "textColor", kColour},
    {"MISC", "songNameColor", kColour},
    {"MISC", "timeColor", kColour},
    {"MISC", "MP3DecoderWatchDog", {kMinMp3DecoderWatchDog, std::numeric_limits<int>::max()}},
    {"MISC", "BurnProof", kFlag},
    {"MISC", "CheckBufferCapacity", kFlag},
    {"MISC", "ListFile", kFlag},
    {"MISC", "ForceCDText", kFlag},
    {"MISC", "bWriteCDText", kFlag},
    {"CDDB", "bProxy", kFlag},
    {"CDDB", "ProxyPort", {1, 65535}},
    {"Reader", "CDRomType", {0, 11}},
    {"Reader", "CDPlayerINI", kFlag},
    {"Reader", "SecureRip", kFlag},
    {"Window", "bMaximized", kFlag},
    {"Window", "width", kSize},
    {"Window", "height", kSize},
    {"Window", "TitleWidth", kSize},
    {"Window", "ArtistWidth", kSize},
    {"Window", "AlbumWidth", kSize},
    {"Window", "LengthWidth", kSize},
    {"Window", "LocationWidth", kSize},
    {"Misc", "SplitX", kSize},
    {"Misc", "SearchPanel", kFlag},
    {"Misc", "UseASPIManager", kFlag},
};

// A whole number in decimal, or in hexadecimal after "0x" (colours).
std::optional<long long> parseNumber(std::string_view text)
{
    // The sign is taken before the hex prefix, so "-0x10" gives -16. Whitespace is not skipped, so
    // " 5" is refused.
    int base = 10;
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // This needs at least one digit after the prefix. "0x" alone stays decimal, from_chars stops
    // at 'x', and the end check refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A lone "-" leaves empty text. Anything up to the long long maximum parses, and callers
    // compare it against an int range afterwards.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()
        || value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return std::nullopt;
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

} // namespace

std::optional<SettingRange> settingRange(const SettingKey& key)
{
    // Linear, case-sensitive search. A key with no entry gets nullopt, which setSetting treats as
    // the full int range.
    for (const Limit& limit : kLimits)
        if (limit.section == key.section && limit.name == key.name)
            return limit.range;
    return std::nullopt;
}

std::optional<SettingKey> findSettingKey(std::string_view name, const base::TextLookup& texts, std::string& error)
{
    // The name is split at the first dot. For example, "Reader.CDRomType" gives section "Reader"
    // and name "CDRomType", while "x" has no section and so matches any section.
    const std::size_t dot = name.find('.');
    const std::string_view section = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
    const std::string_view keyName = dot == std::string_view::npos ? name : name.substr(dot + 1);
    std::vector<SettingKey> found;
    for (const SettingKey& key : settingKeys())
        if (base::equalsIgnoreCase(key.name, keyName) && (section.empty() || base::equalsIgnoreCase(key.section, section)))
            found.push_back(key);
    const std::string wanted(name);
    if (found.empty()) {
        error = texts.format(kTextUnknownSetting, wanted.c_str());
        return std::nullopt;
    }
    // "x" matches both Window.x and Player.x, so it is refused and both full names are offered.
    // With three or more matches, only the first and last in table order are named.
    if (found.size() > 1) {
        error = texts.format(kTextAmbiguousSetting, wanted.c_str(), settingName(found.front()).c_str(),
                             settingName(found.back()).c_str());
        return std::nullopt;
    }
    return found.front();
}

std::string settingName(const SettingKey& key)
{
    return std::string(key.section) + "." + std::string(key.name);
}

std::string settingText(const Settings& settings, const SettingKey& key)
{
    // The key's member pointer picks the int or the string member of settings.
    return key.number ? std::to_string(settings.*key.number) : settings.*key.text;
}

std::string setSetting(Settings& settings, const SettingKey& key, std::string_view value,
                       const base::TextLookup& texts)
{
    const std::string name = settingName(key);
    // A key missing from the save order is read-only, so a change to it would never reach the
    // file.
    if (key.readOnly())
        return texts.format(kTextSettingReadOnly, name.c_str());
    // maxBytes 0, as path keys have, means no length limit. The length is counted in bytes, not
    // characters.
    if (key.text) {
        if (key.maxBytes != 0 && value.size() > key.maxBytes)
            return texts.format(kTextSettingTooLong, name.c_str(), static_cast<int>(key.maxBytes));
        settings.*key.text = std::string(value);
        return {};
    }
    const SettingRange range = settingRange(key).value_or(
        SettingRange{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    const std::optional<long long> number = parseNumber(value);
    // Unparsable text and out-of-range numbers get the same text. For example, "256" for
    // "recorder" is refused with the range 0 to 255.
    if (!number || *number < range.low || *number > range.high)
        return texts.format(kTextSettingOutOfRange, name.c_str(), range.low, range.high);
    // The range check has already bounded the number to int, so the cast keeps its value.
    settings.*key.number = static_cast<int>(*number);
    return {};
}

std::optional<SettingLimit> settingLimit(std::string_view key)
{
    // The first entry whose name matches, ignoring case, wins, whatever its section.
    for (const Limit& limit : kLimits)
        if (base::equalsIgnoreCase(limit.name, key))
            return SettingLimit{limit.name, limit.range.low, limit.range.high};
    return std::nullopt;
}

std::string refuseSettingValue(const base::TextLookup& texts, std::string_view key, std::string_view value)
{
    const std::optional<SettingLimit> limit = settingLimit(key);
    if (!limit)
        return {};
    // Only here is the value trimmed before parsing.
    const std::optional<long long> number = parseNumber(base::trim(value));
    if (number && *number >= limit->min && *number <= limit->max)
        return {};
    // For keys with no upper bound (max is the int maximum), a non-number or a too-small value
    // gets the "at least" text. For example, "abc" for MP3DecoderWatchDog is reported as needing
    // at least kMinMp3DecoderWatchDog. A number above the int maximum falls through to the
    // "between" text.
    if (limit->max == std::numeric_limits<int>::max() && (!number || *number < limit->min))
        return texts.format(kTextValueAtLeast, limit->min);
    return texts.format(kTextValueBetween, limit->min, limit->max);
}

} // namespace app
