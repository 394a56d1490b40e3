#include "app/language_files.h"

#include <algorithm>
#include <system_error>

#include "base/ini_profile.h"

namespace app {

namespace {

namespace fs = std::filesystem;

bool isLanguageFileName(const std::string& name)
{
    // lang_???.ini: three characters in place of the question marks
    return name.size() == 12 && name.compare(0, 5, "lang_") == 0 && name.compare(8, 4, ".ini") == 0;
}

fs::path helpFileFor(const fs::path& languageFile, const AppPaths& paths)
{
    fs::path help = paths.helpDir() / languageFile.filename().replace_extension(".chm");
    std::error_code ec;
    if (fs::exists(help, ec))
        return help;
    return paths.helpDir() / "lang_eng.chm";
}

} // namespace

fs::path englishLanguageFile(const AppPaths& paths)
{
    return paths.languageDir() / "lang_eng.ini";
}

fs::path currentLanguageFile(const Settings& settings, const AppPaths& paths)
{
    std::error_code ec;
    if (!settings.language.empty() && fs::is_regular_file(settings.language, ec))
        return settings.language;
    return englishLanguageFile(paths);
}

base::TextLookup makeTextLookup(const Settings& settings, const AppPaths& paths)
{
    return base::TextLookup(currentLanguageFile(settings, paths));
}

base::TextLookup textLookupFromSettingsFile(const AppPaths& paths)
{
    Settings settings = defaultSettings(paths);
    base::IniProfile profile(paths.settingsFile());
    settings.language = profile.readString("MISC", "Language", settings.language);
    return makeTextLookup(settings, paths);
}

std::vector<LanguageEntry> discoverLanguages(const AppPaths& paths)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(paths.languageDir(), ec), end; !ec && it != end; it.increment(ec))
        if (isLanguageFileName(it->path().filename().string()) && it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());

    std::vector<LanguageEntry> languages;
    for (const auto& file : files) {
        std::string name = base::IniProfile(file).readString("General", "Language");
        if (!name.empty())
            languages.push_back({file, name, helpFileFor(file, paths)});
    }
    return languages;
}

} // namespace app
