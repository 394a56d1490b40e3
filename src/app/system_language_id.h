#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "base/writable_dirs.h"

// The user's language as device.txt records it: the Windows language
// identifier in four hexadecimal digits ("0409" for US English).
namespace app {

// The identifier of a POSIX locale name ("de_DE.UTF-8", "pt_BR",
// "sr_RS@latin", "fr"); "0409" for C, POSIX and languages without one.
std::string windowsLanguageId(std::string_view localeName);

// The locale name the C library takes for the user's messages: LC_ALL,
// else LC_MESSAGES, else LANG, the first one set and non-empty.
std::string userLocaleName();

// Writes "Language" / "LangID" into device.txt (other sections stay as they
// are); false when the file could not be written.
bool writeLanguageId(const std::filesystem::path& deviceFile, std::string_view localeName);

} // namespace app
