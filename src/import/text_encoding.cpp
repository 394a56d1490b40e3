/*
 * Converts text to UTF-8: latin1ToUtf8 widens each byte from 0x80 up to two bytes, isValidUtf8
 * checks strict UTF-8, and utf8OrLatin1 keeps valid UTF-8 and converts the rest.
 */
#include "import/text_encoding.h"

#include <cstdint>

namespace cdimport {

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Latin-1 bytes equal their code points, so 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t extra = 0;
        std::uint32_t min = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = lead & 0x07;
        } else {
            // Continuation bytes 0x80–0xBF and bytes from 0xF8 up cannot start a character.
            return false;
        }
        // Fewer than extra bytes remain after the lead byte: the sequence is cut off.
        if (text.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string utf8OrLatin1(std::string_view text)
{
    // Pure ASCII is valid UTF-8, so it comes back unchanged.
    return isValidUtf8(text) ? std::string(text) : latin1ToUtf8(text);
}

} // namespace cdimport
