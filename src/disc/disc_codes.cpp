#include "disc/disc_codes.h"

namespace disc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlphanumeric(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::uint8_t digitValue(char c) { return static_cast<std::uint8_t>(c - '0'); }
char digitChar(std::uint8_t value) { return static_cast<char>('0' + (value % 10)); }

} // namespace

std::optional<Catalog> parseCatalog(std::string_view text)
{
    Catalog digits{};
    if (text.size() != digits.size())
        return std::nullopt;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        digits[i] = digitValue(text[i]);
    }
    return digits;
}

std::string catalogText(const Catalog& catalog)
{
    std::string text;
    for (std::uint8_t d : catalog)
        text.push_back(digitChar(d));
    return text;
}

std::optional<Isrc> parseIsrc(std::string_view text)
{
    if (text.size() != 12)
        return std::nullopt;
    Isrc code;
    for (std::size_t i = 0; i < 5; ++i)
        if (!isAlphanumeric(text[i]))
            return std::nullopt;
    for (std::size_t i = 5; i < 12; ++i)
        if (!isDigit(text[i]))
            return std::nullopt;
    code.country = {upper(text[0]), upper(text[1])};
    code.owner = {upper(text[2]), upper(text[3]), upper(text[4])};
    code.year = {digitValue(text[5]), digitValue(text[6])};
    for (std::size_t i = 0; i < 5; ++i)
        code.serial[i] = digitValue(text[7 + i]);
    return code;
}

std::string isrcText(const Isrc& code)
{
    std::string text(code.country.begin(), code.country.end());
    text.append(code.owner.begin(), code.owner.end());
    for (std::uint8_t d : code.year)
        text.push_back(digitChar(d));
    for (std::uint8_t d : code.serial)
        text.push_back(digitChar(d));
    return text;
}

} // namespace disc
