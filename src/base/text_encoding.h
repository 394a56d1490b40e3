#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the program's own encoding, and ISO 8859-1, in which CD-TEXT, CDDB
// at protocol level 3 and playlists of older Windows players arrive.
namespace base {

// The length of the well-formed UTF-8 sequence at the start of text; 0 when
// it is not one (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t utf8SequenceLength(std::string_view text);

bool isValidUtf8(std::string_view text);

std::string latin1ToUtf8(std::string_view latin1);

// Text that is already valid UTF-8 is kept; anything else is read as ISO 8859-1.
std::string utf8OrLatin1(std::string_view text);

} // namespace base
