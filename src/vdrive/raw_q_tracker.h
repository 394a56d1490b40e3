#pragma once
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vdrive/disc_layout.h"
#include "vdrive/subchannel_q.h"

// Follows the Q sub-channel of a raw write block by block and checks that it
// describes one consistent disc: a lead-in table of contents, absolute times
// equal to LBA + 150, track numbers rising by one, relative times counting
// down through a pre-gap and up from index 1, and a lead-out where the table
// of contents puts it. The disc's track layout is taken from Q.
namespace vdrive {

class RawQTracker {
public:
    RawQTracker(int leadInStartLba, int lastLeadOutStartLba);

    // Checks the block at lba; empty when it fits, else what is wrong.
    std::string accept(int lba, const QChannel& q);

    bool inLeadOut() const { return leadOutStart_.has_value(); }
    int leadOutStart() const { return leadOutStart_.value_or(0); }
    // The tracks and lead-out seen so far.
    DiscLayout layout() const;

private:
    struct TocPoint {
        int ctl = 0;
        int a = 0; // PMIN (or first/last track for A0/A1)
        int b = 0; // PSEC (or disc type for A0)
        int c = 0; // PFRAME
        bool operator==(const TocPoint&) const = default;
    };

    std::string leadIn(int lba, const QChannel& q);
    std::string position(int lba, const QChannel& q);
    std::string modeTwoOrThree(int lba, const QChannel& q);
    std::string enterProgramArea();
    std::string trackBlock(int lba, int ctl, int track, int index, int rel);
    std::string startTrack(int lba, int ctl, int track, int index, int rel);
    std::string leadOutBlock(int lba, int index, int rel);
    std::string indexOneStarts(int lba, int rel);

    int leadInStart_;
    int lastLeadOutStart_;
    std::map<int, TocPoint> toc_;
    std::optional<int> lastRunningTime_;
    bool programStarted_ = false;
    int lastPositionLba_ = INT_MIN;
    int index_ = 0;
    std::optional<int> pregapEnd_;
    std::optional<int> trackStart_;
    std::vector<DiscTrack> tracks_;
    std::optional<int> leadOutStart_;
};

} // namespace vdrive
