#include "base/progress.h"

#include <algorithm>

namespace base {

void postProgress(Notifier& notifier, int id, std::int64_t done, std::int64_t total)
{
    Message m;
    m.id = id;
    m.wParam = done;
    m.lParam = total;
    notifier.post(std::move(m));
}

int perMille(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        total = 1;
    // done × 1,000 in 128 bits, so that no count can overflow.
    const __int128 value = static_cast<__int128>(done) * 1000 / total;
    return static_cast<int>(std::clamp<__int128>(value, 0, 1000));
}

std::string percentText(int perMilleValue)
{
    return std::to_string(perMilleValue / 10) + "." + std::to_string(perMilleValue % 10) + "%";
}

} // namespace base
