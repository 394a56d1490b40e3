#include "vdrive/disc_time.h"

#include <cstdio>

namespace vdrive {

std::optional<int> parseDecimal(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Msf> parseMsf(std::string_view text)
{
    auto first = text.find(':');
    auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    auto m = parseDecimal(text.substr(0, first), 3);
    auto s = parseDecimal(text.substr(first + 1, second - first - 1), 3);
    auto f = parseDecimal(text.substr(second + 1), 3);
    if (!m || !s || !f || *s > 59 || *f > 74)
        return std::nullopt;
    return Msf{*m, *s, *f};
}

std::string formatMsf(Msf msf)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", msf.minute, msf.second, msf.frame);
    return text;
}

} // namespace vdrive
