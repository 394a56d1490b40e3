#pragma once
#include <string_view>

namespace base {

// The built-in English text of a numbered message; empty when there is none.
std::string_view builtinText(int id);

} // namespace base
