#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "disc/isrc.h"

namespace disc {

// The disc's catalog number (UPC/EAN): 13 digits, each a value 0-9.
using Catalog = std::array<std::uint8_t, 13>;

// "0123456789012" → digits; nothing unless the text is exactly 13 digits.
std::optional<Catalog> parseCatalog(std::string_view text);
std::string catalogText(const Catalog& catalog);

// "USABC9912345": two letters or digits of country, three of owner, two
// digits of year, five of serial number (letters upper-cased); nothing for
// any other text.
std::optional<Isrc> parseIsrc(std::string_view text);
std::string isrcText(const Isrc& code);

} // namespace disc
