// The INI profile on arbitrary text: never a crash; a value written is read
// back as written (trimmed, line breaks as blanks), and saving the text
// again changes nothing more.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ini_profile.h"
#include "base/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    base::IniProfile profile;
    profile.parse(text);
    for (const auto& section : profile.sectionNames())
        for (const auto& key : profile.keyNames(section)) {
            (void)profile.readString(section, key);
            (void)profile.readInt(section, key, 0);
        }
    std::string value(text.substr(0, std::min<std::size_t>(text.size(), 40)));
    profile.set("Fuzz", "Value", value);
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (profile.readString("Fuzz", "Value") != base::trim(value))
        __builtin_trap();
    const std::string saved = profile.serialize();
    base::IniProfile again;
    again.parse(saved);
    if (again.serialize() != saved)
        __builtin_trap();
    return 0;
}
