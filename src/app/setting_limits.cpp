#include "app/setting_limits.h"

#include <vector>

#include "app/app_messages.h"
#include "base/text_util.h"
#include "import/track_file_names.h"

namespace app {

namespace {

// The text of options set for a problem of the key.
std::string commandRefusal(const base::TextLookup& texts, const SettingKey& key, SettingProblem problem,
                           const Settings& settings)
{
    const std::string name = settingName(key);
    switch (problem) {
    case SettingProblem::None:
        return {};
    case SettingProblem::ReadOnly:
        return texts.format(kTextSettingReadOnly, name.c_str());
    case SettingProblem::NotInRange:
        return texts.format(kTextSettingOutOfRange, name.c_str(), key.range.low, key.range.high);
    case SettingProblem::TooLong:
        return texts.format(kTextSettingTooLong, name.c_str(), static_cast<int>(key.maxBytes));
    case SettingProblem::NotAllowedInName:
        return texts.format(kTextSettingNotInFileName, name.c_str());
    case SettingProblem::LevelsCrossed:
        return texts.format(kTextSettingLevelsCrossed, settings.minRatio, settings.maxRatio);
    }
    return {};
}

} // namespace

std::optional<SettingRange> settingRange(const SettingKey& key)
{
    if (!key.number || (key.range.low == kAnyInt.low && key.range.high == kAnyInt.high))
        return std::nullopt;
    return key.range;
}

std::optional<SettingKey> findSettingKey(std::string_view name, const base::TextLookup& texts, std::string& error)
{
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
    return key.number ? std::to_string(settings.*key.number) : settings.*key.text;
}

SettingProblem checkSettingValue(const SettingKey& key, std::string_view value)
{
    if (key.readOnly())
        return SettingProblem::ReadOnly;
    if (key.number) {
        const std::optional<int> number = parseSettingNumber(value);
        return number && key.range.holds(*number) ? SettingProblem::None : SettingProblem::NotInRange;
    }
    if (key.maxBytes != 0 && value.size() > key.maxBytes)
        return SettingProblem::TooLong;
    if (key.rule == TextRule::FileNamePart && !cdimport::isCleanReplacement(value))
        return SettingProblem::NotAllowedInName;
    return SettingProblem::None;
}

SettingProblem checkSettingLevels(const Settings& settings)
{
    return settings.minRatio > settings.maxRatio ? SettingProblem::LevelsCrossed : SettingProblem::None;
}

SettingProblem storeSettingValue(Settings& settings, const SettingKey& key, std::string_view value)
{
    const SettingProblem problem = checkSettingValue(key, value);
    if (problem != SettingProblem::None)
        return problem;
    if (key.number)
        settings.*key.number = *parseSettingNumber(value);
    else
        settings.*key.text = std::string(value);
    return SettingProblem::None;
}

std::string setSetting(Settings& settings, const SettingKey& key, std::string_view value,
                       const base::TextLookup& texts)
{
    Settings changed = settings;
    if (const SettingProblem problem = storeSettingValue(changed, key, value); problem != SettingProblem::None)
        return commandRefusal(texts, key, problem, settings);
    if (const SettingProblem problem = checkSettingLevels(changed); problem != SettingProblem::None)
        return commandRefusal(texts, key, problem, changed);
    settings = std::move(changed);
    return {};
}

std::string fieldRefusal(const base::TextLookup& texts, const SettingKey& key, SettingProblem problem)
{
    switch (problem) {
    case SettingProblem::None:
    case SettingProblem::ReadOnly:
        return {};
    case SettingProblem::NotInRange:
        if (key.range.high == kAnyInt.high)
            return texts.format(kTextValueAtLeast, key.range.low);
        return texts.format(kTextValueBetween, key.range.low, key.range.high);
    case SettingProblem::TooLong:
        return texts.format(kTextTextAtMost, static_cast<int>(key.maxBytes));
    case SettingProblem::NotAllowedInName:
        return texts.text(kTextTextNotInFileName);
    case SettingProblem::LevelsCrossed:
        return texts.text(kTextLevelsCrossed);
    }
    return {};
}

} // namespace app
