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
    {172, "The audio CD is burned successfully!"},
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
