#pragma once
#include <filesystem>
#include <string>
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

// A message lookup over the current language file.
base::TextLookup makeTextLookup(const Settings& settings, const AppPaths& paths);

// A message lookup for tools that do not load every setting: reads only the
// "Language" key of the settings file (and creates nothing).
base::TextLookup textLookupFromSettingsFile(const AppPaths& paths);

// One language offered in the language menu.
struct LanguageEntry {
    std::filesystem::path file; // Language/lang_???.ini
    std::string name;           // "General" / "Language"
    std::filesystem::path help; // Help/ file of the same name with ".chm", else Help/lang_eng.chm
};

// Every Language/lang_???.ini with a non-empty "General" / "Language", sorted
// by file name.
std::vector<LanguageEntry> discoverLanguages(const AppPaths& paths);

} // namespace app
