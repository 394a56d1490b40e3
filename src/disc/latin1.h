#pragma once
#include <string>
#include <string_view>

namespace disc {

// Converts UTF-8 text to ISO 8859-1, the character code that CD-TEXT declares.
// A character without an ISO 8859-1 form, and every byte that is not part of a
// well-formed UTF-8 sequence, becomes "?". The text ends at a zero byte.
std::string utf8ToLatin1(std::string_view utf8);

} // namespace disc
