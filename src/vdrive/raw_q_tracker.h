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
// of contents puts it. The disc's track layout is taken from Q, with the
// catalog number (mode 2) and each track's ISRC (mode 3).
namespace vdrive {

class RawQTracker {
public:
    // minTrackFrames: a track (index 1 to the next track or the lead-out)
    // shorter than this is refused.
    RawQTracker(int leadInStartLba, int lastLeadOutStartLba, int minTrackFrames = 0);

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
    // The 13 digits of a mode-2 Q, or the 12 characters of a mode-3 Q; empty when not valid.
    static std::string catalogOf(const QChannel& q);
    static std::string isrcOf(const QChannel& q);
    std::string enterProgramArea();
    std::string trackBlock(int lba, int ctl, int track, int index, int rel);
    std::string startTrack(int lba, int ctl, int track, int index, int rel);
    std::string leadOutBlock(int lba, int index, int rel);
    std::string indexOneStarts(int lba, int rel);
    // What is wrong when the last track ends before lba, or empty.
    std::string lastTrackEndsAt(int lba) const;

    int leadInStart_;
    int lastLeadOutStart_;
    int minTrackFrames_;
    std::map<int, TocPoint> toc_;
    std::optional<int> lastRunningTime_;
    bool programStarted_ = false;
    int lastPositionLba_ = INT_MIN;
    int index_ = 0;
    std::optional<int> pregapEnd_;
    std::optional<int> trackStart_;
    std::vector<DiscTrack> tracks_;
    std::optional<int> leadOutStart_;
    std::string catalog_;
    std::string pendingIsrc_; // seen before track 1's first mode-1 block
};

} // namespace vdrive
