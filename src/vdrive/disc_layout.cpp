#include "vdrive/disc_layout.h"

namespace vdrive {

bool DiscLayout::hasText() const
{
    if (!title.empty() || !performer.empty())
        return true;
    for (const auto& t : tracks)
        if (!t.title.empty() || !t.performer.empty())
            return true;
    return false;
}

} // namespace vdrive
