// The INI profile on arbitrary text: never a crash; a value written is read
// back from the saved text as written (trimmed, line breaks as blanks, one
// pair of enclosing double quotes taken off as Windows does), and
// the saved text holds exactly the sections and keys there were: a value
// can never add one.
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
    std::string expected = base::trim(value);
    if (expected.size() >= 2 && expected.front() == '"' && expected.back() == '"')
        expected = expected.substr(1, expected.size() - 2);
    const std::string saved = profile.serialize();
    base::IniProfile again;
    again.parse(saved);
    if (again.readString("Fuzz", "Value") != expected || again.sectionNames() != profile.sectionNames())
        __builtin_trap();
    for (const auto& section : profile.sectionNames())
        if (again.keyNames(section) != profile.keyNames(section))
            __builtin_trap();
    return 0;
}
