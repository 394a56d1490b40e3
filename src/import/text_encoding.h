#pragma once
#include <string>
#include <string_view>

// Texts that arrive from a disc or a server in ISO 8859-1 (CD-TEXT, CDDB at
// protocol level 3) become the program's UTF-8.
namespace cdimport {

std::string latin1ToUtf8(std::string_view latin1);

bool isValidUtf8(std::string_view text);

// Text that is already valid UTF-8 is kept (servers that answer in UTF-8 at
// every protocol level); anything else is read as ISO 8859-1.
std::string utf8OrLatin1(std::string_view text);

} // namespace cdimport
