#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/text_lookup.h"

// Choosing the language file the message lookup reads.
namespace app {

// The English language file shipped with the program.
std::filesystem::path englishLanguageFile(const AppPaths& paths);

// The language file to use: the "Language" setting when that file exists,
// else the English file.
std::filesystem::path currentLanguageFile(const Settings& settings, const AppPaths& paths);

// The installed language file for a POSIX locale name ("de_DE.UTF-8" gives
// Language/lang_deu.ini when it exists); empty for C, POSIX, English and
// languages without a file.
std::filesystem::path languageFileForLocale(std::string_view localeName, const AppPaths& paths);

// A message lookup over the current language file.
base::TextLookup makeTextLookup(const Settings& settings, const AppPaths& paths);

// A message lookup for tools that do not load every setting: reads only the
// "Language" key of the settings file (and creates nothing).
base::TextLookup textLookupFromSettingsFile(const AppPaths& paths);

// One language offered in the language menu.
struct LanguageEntry {
    std::filesystem::path file; // Language/lang_???.ini
    std::string name;           // "General" / "Language"
    std::filesystem::path help; // Help/lang_???/ of the same name, else Help/lang_eng/
};

// The language menu's commands are kLanguageCommandBase + index.
inline constexpr int kLanguageCommandBase = 58000;

// Every Language/lang_???.ini with a non-empty "General" / "Language", sorted
// by file name.
std::vector<LanguageEntry> discoverLanguages(const AppPaths& paths);

// The help pages' folder for a language file: Help/ holds one folder per
// language named like its file without ".ini"; without one, the English.
std::filesystem::path helpFolderFor(const std::filesystem::path& languageFile, const AppPaths& paths);

// The language of a menu command; a command outside the table gives English.
LanguageEntry languageForCommand(const std::vector<LanguageEntry>& languages, int command, const AppPaths& paths);

// Makes the language current: sets "Language" and "HelpFile" and reloads the
// texts, which re-applies every open window's texts.
void switchLanguage(const LanguageEntry& language, Settings& settings, base::TextLookup& texts);

// The page Help ▸ Content opens: intro.html in the "HelpFile" folder, else
// the English one; empty when neither exists.
std::filesystem::path helpStartPage(const Settings& settings, const AppPaths& paths);

} // namespace app
