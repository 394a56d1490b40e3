#include "disc/latin1.h"

#include <cstdint>

namespace disc {

namespace {

// Length of the UTF-8 sequence that starts with this byte; 0 for a byte that
// cannot start one.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

std::string utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead == 0)
            break;
        std::size_t length = sequenceLength(lead);
        bool complete = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; complete && k < length; ++k)
            complete = isContinuation(static_cast<unsigned char>(utf8[i + k]));
        if (!complete) {
            out.push_back('?');
            ++i;
            continue;
        }
        if (length == 1)
            out.push_back(static_cast<char>(lead));
        else if (length == 2 && lead <= 0xC3) // U+0080 ... U+00FF
            out.push_back(static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
        else
            out.push_back('?'); // above U+00FF
        i += length;
    }
    return out;
}

} // namespace disc
