#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string trim(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view text);
// Reads a decimal integer the way the INI functions do: optional sign, then
// leading digits; anything else (or nothing) reads as 0.
long long parseLeadingInt(std::string_view text);
// The words of a line (a cue sheet's), split at blanks and tabs; a
// double-quoted word may hold blanks, and a quote left open runs to the end.
std::vector<std::string> quotedWords(std::string_view line);
// Cuts UTF-8 text to at most maxBytes bytes without splitting a character.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace base
