#include "vdrive/drive_state_file.h"

#include <system_error>

#include <sys/stat.h>

#include "base/ini_profile.h"

namespace vdrive {

namespace {

constexpr std::string_view kSection = "medium";
constexpr std::string_view kLastSection = "last";
constexpr std::string_view kSessionSection = "session";

} // namespace

std::optional<FileStamp> stampOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{static_cast<unsigned long long>(info.st_ino),
                     static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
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
    auto kind = parseMediumKind(ini.readString(kSection, "kind"));
    if (!kind)
        return std::nullopt;
    PersistedState state;
    state.medium = *kind;
    state.image = ini.readString(kSection, "image");
    state.trayOpen = ini.readString(kSection, "tray") == "open";
    state.lastImage = ini.readString(kLastSection, "image");
    state.lastReport = ini.readString(kLastSection, "report");
    state.configuredMedium = ini.readString(kSection, "configured");
    state.openSessionReport = ini.readString(kSessionSection, "report");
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
    if (!state.openSessionReport.empty())
        ini.set(kSessionSection, "report", state.openSessionReport.string());
    base::IniProfile target(file);
    target.parse(ini.serialize());
    return target.save().ok();
}

} // namespace vdrive
