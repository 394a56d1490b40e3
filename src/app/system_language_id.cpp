/*
 * Turns the user's POSIX locale into the four-digit Windows language identifier kept in
 * device.txt. userLocaleName picks the locale from the environment, windowsLanguageId maps it
 * first through the region table and then through the language table, and writeLanguageId stores
 * the result.
 */
#include "app/system_language_id.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/ini_profile.h"

namespace app {

namespace {

constexpr unsigned kUsEnglish = 0x0409;

// Primary language identifiers by ISO 639-1 code.
struct Language {
    std::string_view code;
    unsigned primary;
};
constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"cs", 0x05}, {"cy", 0x52}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"et", 0x25}, {"eu", 0x2D}, {"fa", 0x29}, {"fi", 0x0B},
    {"fr", 0x0C}, {"ga", 0x3C}, {"gl", 0x56}, {"he", 0x0D}, {"hi", 0x39}, {"hr", 0x1A}, {"hu", 0x0E},
    {"id", 0x21}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"lt", 0x27}, {"lv", 0x26},
    {"nb", 0x14}, {"nl", 0x13}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19}, {"sk", 0x1B}, {"sl", 0x24}, {"sr", 0x1A}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
    {"uk", 0x22}, {"vi", 0x2A}, {"zh", 0x04},
};

// Full identifiers of the regions whose sub-language is not the default (1).
struct Region {
    std::string_view locale;
    unsigned id;
};
constexpr Region kRegions[] = {
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_LI", 0x1407}, {"de_LU", 0x1007}, {"en_AU", 0x0C09},
    {"en_CA", 0x1009}, {"en_GB", 0x0809}, {"en_IE", 0x1809}, {"en_IN", 0x4009}, {"en_NZ", 0x1409},
    {"en_ZA", 0x1C09}, {"es_AR", 0x2C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"it_CH", 0x0810}, {"nl_BE", 0x0813},
    {"nn_NO", 0x0814}, {"pt_PT", 0x0816}, {"sr_RS", 0x081A}, {"sv_FI", 0x081D}, {"zh_CN", 0x0804},
    {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
};

} // namespace

std::string windowsLanguageId(std::string_view localeName)
{
    // "ll_CC.charset@modifier": only language and country count.
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    // Names found in neither table, "C" and "POSIX" among them, keep US English.
    unsigned id = kUsEnglish;
    // Exact regional names are tried first: "sr_RS@latin" is cut to "sr_RS" and gives 0x081A,
    // printed "081A".
    const auto region = std::find_if(std::begin(kRegions), std::end(kRegions),
                                     [&](const Region& r) { return r.locale == name; });
    if (region != std::end(kRegions)) {
        id = region->id;
    } else {
        // Otherwise the text before '_' picks the primary language, with sub-language 1 placed
        // above the lowest ten bits: "pt_BR" gives (1 << 10) | 0x16 = 0x0416, printed "0416".
        const std::string_view code = name.substr(0, name.find('_'));
        const auto language = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                           [&](const Language& l) { return l.code == code; });
        if (language != std::end(kLanguages))
            id = (1u << 10) | language->primary;
    }
    char text[8];
    // Every id fits in 16 bits, so %04X writes exactly four digits and the eight-byte buffer holds
    // them with the terminator.
    std::snprintf(text, sizeof text, "%04X", id);
    return text;
}

std::string userLocaleName()
{
    // The first variable that is set and non-empty wins; an empty LC_ALL is passed over rather
    // than taken.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    // When none is set, "C" is returned, which windowsLanguageId turns into "0409".
    return "C";
}

bool writeLanguageId(const std::filesystem::path& deviceFile, std::string_view localeName)
{
    base::IniProfile profile(deviceFile);
    profile.set("Language", "LangID", windowsLanguageId(localeName));
    return profile.save().ok();
}

} // namespace app
