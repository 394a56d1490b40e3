#pragma once
#include <span>
#include <string_view>

namespace base {

// The built-in English text of one entry of a language file's dialog
// sections: a window's "Title" or a control's text by its identifier.
struct BuiltinControlText {
    std::string_view section;
    std::string_view key;
    std::string_view text;
};

// Every dialog entry, sorted by section, then key. The language files list
// the same sections and keys.
std::span<const BuiltinControlText> builtinControlTexts();

// The built-in text of a section's key; empty when there is none. Section
// and key compare without regard to case, like the language file's.
std::string_view builtinControlText(std::string_view section, std::string_view key);

} // namespace base
