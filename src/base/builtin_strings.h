#pragma once
#include <span>
#include <string_view>

namespace base {

struct BuiltinString {
    int id;
    std::string_view text;
};

// Every numbered message, sorted by number.
std::span<const BuiltinString> builtinStrings();

// The built-in English text of a numbered message; empty when there is none.
std::string_view builtinText(int id);

} // namespace base
