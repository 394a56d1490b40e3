/*
 * Maps settings, locale names and menu commands to language files and help folders under the data
 * directory. discoverLanguages scans Language/ for the menu, languageForCommand turns a menu
 * command back into an entry, and switchLanguage stores that entry in Settings and reloads the
 * lookup. currentLanguageFile and makeTextLookup fall back to English when the setting names no
 * existing file. Help folders share the language file's stem and fall back to Help/lang_eng.
 */
#include "app/language_files.h"

#include <algorithm>
#include <iterator>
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

constexpr const char* kHelpStartPage = "intro.html";

fs::path englishHelpFolder(const AppPaths& paths)
{
    return paths.helpDir() / "lang_eng";
}

bool isFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Language files are named by the three-letter ISO 639-2 code; locales
// carry the two-letter ISO 639-1 code.
struct LanguageCode {
    std::string_view locale;
    std::string_view file;
};
// Several locales can share a file: nb, nn and no all map to nor. The table is searched linearly.
constexpr LanguageCode kLanguageCodes[] = {
    {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"}, {"en", "eng"}, {"es", "spa"}, {"fi", "fin"},
    {"fr", "fra"}, {"hu", "hun"}, {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"nb", "nor"}, {"nl", "nld"},
    {"nn", "nor"}, {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"},
    {"sv", "swe"}, {"tr", "tur"}, {"uk", "ukr"}, {"zh", "zho"},
};

} // namespace

fs::path languageFileForLocale(std::string_view localeName, const AppPaths& paths)
{
    // "ll_CC.charset@modifier": only the language counts.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    const auto code = std::find_if(std::begin(kLanguageCodes), std::end(kLanguageCodes),
                                   [&](const LanguageCode& c) { return c.locale == language; });
    // English gives empty as well, so callers treat English and an unknown language the same way.
    if (code == std::end(kLanguageCodes) || code->file == "eng")
        return {};
    fs::path file = paths.languageDir() / ("lang_" + std::string(code->file) + ".ini");
    // A file without a General / Language name is rejected like a missing one, the same test
    // discoverLanguages applies.
    if (!isFile(file) || base::IniProfile(file).readString("General", "Language").empty())
        return {};
    return file;
}

fs::path helpFolderFor(const fs::path& languageFile, const AppPaths& paths)
{
    // stem() drops ".ini", so Language/lang_deu.ini looks for Help/lang_deu/intro.html.
    fs::path help = paths.helpDir() / languageFile.stem();
    if (isFile(help / kHelpStartPage))
        return help;
    return englishHelpFolder(paths);
}

LanguageEntry languageForCommand(const std::vector<LanguageEntry>& languages, int command, const AppPaths& paths)
{
    const int index = command - kLanguageCommandBase;
    // The index is checked at both ends, so a command below kLanguageCommandBase also falls
    // through to English.
    if (index >= 0 && static_cast<std::size_t>(index) < languages.size())
        return languages[static_cast<std::size_t>(index)];
    return {englishLanguageFile(paths), "English", englishHelpFolder(paths)};
}

void switchLanguage(const LanguageEntry& language, Settings& settings, base::TextLookup& texts)
{
    settings.language = language.file.string();
    settings.helpFile = language.help.string();
    texts.reload(language.file);
}

fs::path helpStartPage(const Settings& settings, const AppPaths& paths)
{
    // The HelpFile folder is tried first; an empty setting is skipped so that intro.html is not
    // looked up relative to the working directory.
    for (const fs::path& folder : {fs::path(settings.helpFile), englishHelpFolder(paths)})
        if (!folder.empty() && isFile(folder / kHelpStartPage))
            return folder / kHelpStartPage;
    return {};
}

fs::path englishLanguageFile(const AppPaths& paths)
{
    return paths.languageDir() / "lang_eng.ini";
}

fs::path currentLanguageFile(const Settings& settings, const AppPaths& paths)
{
    std::error_code ec;
    // Used only when the setting names an existing regular file; an empty or stale path falls back
    // to English.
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
    // Only MISC / Language is read over the defaults; every other setting keeps its default here,
    // and a missing file leaves the default language.
    settings.language = profile.readString("MISC", "Language", settings.language);
    return makeTextLookup(settings, paths);
}

std::vector<LanguageEntry> discoverLanguages(const AppPaths& paths)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // Any error ends the scan quietly, so a missing Language/ folder gives an empty list rather
    // than an exception.
    for (fs::directory_iterator it(paths.languageDir(), ec), end; !ec && it != end; it.increment(ec))
        if (isLanguageFileName(it->path().filename().string()) && it->is_regular_file(ec))
            files.push_back(it->path());
    // Sorting by path fixes the menu's order and therefore the command numbers that
    // languageForCommand maps back to entries.
    std::sort(files.begin(), files.end());

    std::vector<LanguageEntry> languages;
    for (const auto& file : files) {
        std::string name = base::IniProfile(file).readString("General", "Language");
        if (!name.empty())
            languages.push_back({file, name, helpFolderFor(file, paths)});
    }
    return languages;
}

} // namespace app
