#include "vdrive/drive_state_file.h"

#include <system_error>

#include "base/ini_profile.h"
#include "base/text_util.h"

namespace vdrive {

namespace {

constexpr std::string_view kSection = "medium";
constexpr std::string_view kLastSection = "last";

struct KindName {
    MediumKind kind;
    std::string_view name;
};

constexpr KindName kKindNames[] = {
    {MediumKind::None, "none"},
    {MediumKind::BlankCdR, "cd-r"},
    {MediumKind::BlankCdRw, "cd-rw"},
    {MediumKind::WrittenCdR, "written-cd-r"},
    {MediumKind::WrittenCdRw, "written-cd-rw"},
    {MediumKind::PressedDisc, "image"},
    {MediumKind::SpoiledCdR, "spoiled-cd-r"},
    {MediumKind::SpoiledCdRw, "spoiled-cd-rw"},
};

} // namespace

std::string mediumKindName(MediumKind kind)
{
    for (const auto& k : kKindNames)
        if (k.kind == kind)
            return std::string(k.name);
    return "none";
}

std::optional<MediumKind> mediumKindFromName(std::string_view name)
{
    for (const auto& k : kKindNames)
        if (base::equalsIgnoreCase(k.name, name))
            return k.kind;
    return std::nullopt;
}

std::string configuredMediumText(const MediumSpec& medium)
{
    std::string text = mediumKindName(medium.kind);
    if (!medium.image.empty()) {
        text += ' ';
        text += medium.image.string();
    }
    return text;
}

std::optional<PersistedState> readStateFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return std::nullopt;
    base::IniProfile ini(file);
    auto kind = mediumKindFromName(ini.readString(kSection, "kind"));
    if (!kind)
        return std::nullopt;
    PersistedState state;
    state.medium = *kind;
    state.image = ini.readString(kSection, "image");
    state.trayOpen = ini.readString(kSection, "tray") == "open";
    state.lastImage = ini.readString(kLastSection, "image");
    state.lastReport = ini.readString(kLastSection, "report");
    state.configuredMedium = ini.readString(kSection, "configured");
    return state;
}

bool writeStateFile(const std::filesystem::path& file, const PersistedState& state)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    base::IniProfile ini;
    ini.parse("; State of a Sonatrix virtual drive; rewritten by the drive.\n");
    ini.set(kSection, "kind", mediumKindName(state.medium));
    ini.set(kSection, "image", state.image.string());
    ini.set(kSection, "tray", state.trayOpen ? "open" : "closed");
    ini.set(kSection, "configured", state.configuredMedium);
    ini.set(kLastSection, "image", state.lastImage.string());
    ini.set(kLastSection, "report", state.lastReport.string());
    base::IniProfile target(file);
    target.parse(ini.serialize());
    return target.save();
}

} // namespace vdrive
