#include "base/builtin_strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace base {

namespace {

struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number. Numbers below 3000 are the program's historic message
// numbers; texts from 3000 up were added on Linux.
constexpr Entry kStrings[] = {
    {119, "Can't open file %s.\n"},
    {120, "Read file %s error.\n"},
    {121, "Wave format of file %s is not supported. Must in 44100Hz, 16 bits, stereo format."},
    {128, "%dhz, 16 Bits,  Stereo"},
    {172, "The audio CD is burned successfully!"},
    {325, "%dhz, 16 Bits,  Single channel"},
    {3000, "Wave file %s has %d channels. Only mono and stereo files are supported."},
    {3001, "Wave file %s is too long for an audio CD."},
};

} // namespace

std::string_view builtinText(int id)
{
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, int value) { return e.id < value; });
    if (it == std::end(kStrings) || it->id != id)
        return {};
    return it->text;
}

} // namespace base
