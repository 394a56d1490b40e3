#include "disc/track.h"

#include <algorithm>

namespace disc {

int Track::setLength(Msf length)
{
    length_ = length;
    return 0;
}

int Track::addIndexMark(Msf offset)
{
    if (indexMarks_.size() >= kMaxIndexMarks)
        return kTooManyIndexMarks;
    indexMarks_.push_back(offset);
    return 0;
}

Msf Track::indexMark(std::size_t i) const
{
    return i < indexMarks_.size() ? indexMarks_[i] : Msf();
}

bool Track::checkConsistency() const
{
    return std::all_of(subTracks_.begin(), subTracks_.end(), [](const SubTrack& s) { return s.length.lba() >= 0; });
}

} // namespace disc
