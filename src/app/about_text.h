#pragma once
#include <string>
#include <string_view>

#include "base/text_lookup.h"

// The texts of Help ▸ About... and Help ▸ Check For New Version.
namespace app {

// The version line, what the program does, its licence and the libraries it
// runs on with their versions; `toolkit` names the window toolkit's version
// ("Qt 6.4.2"), empty for none.
std::string aboutText(const base::TextLookup& texts, std::string_view toolkit);

// The version, and that updates come with the distribution's packages.
std::string newVersionText(const base::TextLookup& texts);

} // namespace app
