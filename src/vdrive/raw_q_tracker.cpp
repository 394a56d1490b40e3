#include "vdrive/raw_q_tracker.h"

#include "vdrive/bcd.h"
#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

constexpr int kPointFirstTrack = 0xA0;
constexpr int kPointLastTrack = 0xA1;
constexpr int kPointLeadOut = 0xA2;
constexpr std::uint8_t kLeadOutTrack = 0xAA;

// Frames of a BCD minute/second/frame triple, or nothing when invalid.
std::optional<int> bcdFrames(std::uint8_t m, std::uint8_t s, std::uint8_t f)
{
    auto mm = fromBcd(m);
    auto ss = fromBcd(s);
    auto ff = fromBcd(f);
    if (!mm || !ss || !ff || *ss > 59 || *ff > 74)
        return std::nullopt;
    return Msf{*mm, *ss, *ff}.frames();
}

std::string lbaText(int lba) { return "LBA " + std::to_string(lba) + ": "; }

} // namespace

RawQTracker::RawQTracker(int leadInStartLba, int lastLeadOutStartLba)
    : leadInStart_(leadInStartLba), lastLeadOutStart_(lastLeadOutStartLba)
{
}

std::string RawQTracker::accept(int lba, const QChannel& q)
{
    int adr = q.bytes[0] & 0x0F;
    if (lba < -kMsfOffset) {
        if (adr != 1)
            return lbaText(lba) + "Q mode " + std::to_string(adr) + " in the lead-in";
        return leadIn(lba, q);
    }
    if (!programStarted_) {
        if (auto problem = enterProgramArea(); !problem.empty())
            return lbaText(lba) + problem;
        programStarted_ = true;
    }
    if (adr == 1)
        return position(lba, q);
    if (adr == 2 || adr == 3)
        return modeTwoOrThree(lba, q);
    return lbaText(lba) + "Q mode " + std::to_string(adr) + " is not valid on an audio disc";
}

std::string RawQTracker::leadIn(int lba, const QChannel& q)
{
    const auto& b = q.bytes;
    if (b[1] != 0)
        return lbaText(lba) + "the lead-in Q must carry track number 00";
    auto running = bcdFrames(b[3], b[4], b[5]);
    if (!running)
        return lbaText(lba) + "the lead-in running time is not valid BCD";
    if (lastRunningTime_ && *running != *lastRunningTime_ + 1)
        return lbaText(lba) + "the lead-in running time does not advance by one frame";
    if (b[6] != 0)
        return lbaText(lba) + "Q byte 6 must be 0";
    lastRunningTime_ = *running;

    int point = b[2];
    TocPoint entry;
    entry.ctl = b[0] >> 4;
    if (point == kPointFirstTrack || point == kPointLastTrack) {
        auto track = fromBcd(b[7]);
        if (!track || *track < 1 || *track > 99 || b[9] != 0)
            return lbaText(lba) + "point A0/A1 does not hold a track number";
        if (point == kPointFirstTrack && b[8] != 0x00 && b[8] != 0x10 && b[8] != 0x20)
            return lbaText(lba) + "point A0 holds an unknown disc type";
        if (point == kPointLastTrack && b[8] != 0)
            return lbaText(lba) + "point A1 must have PSEC 0";
        entry.a = *track;
        entry.b = b[8];
    } else {
        auto number = fromBcd(static_cast<std::uint8_t>(point));
        if (point != kPointLeadOut && (!number || *number < 1))
            return lbaText(lba) + "the lead-in names an unknown point";
        auto time = bcdFrames(b[7], b[8], b[9]);
        if (!time)
            return lbaText(lba) + "the lead-in point's time is not valid BCD";
        entry.a = *time;
    }
    auto [it, inserted] = toc_.emplace(point, entry);
    if (!inserted && !(it->second == entry))
        return lbaText(lba) + "the table of contents changes within the lead-in";
    return {};
}

std::string RawQTracker::enterProgramArea()
{
    auto first = toc_.find(kPointFirstTrack);
    auto last = toc_.find(kPointLastTrack);
    if (first == toc_.end() || last == toc_.end() || !toc_.count(kPointLeadOut))
        return "the lead-in carries no complete table of contents (A0, A1, A2)";
    if (first->second.a != 1 || last->second.a < first->second.a)
        return "the table of contents' first and last tracks are not valid";
    for (int track = first->second.a; track <= last->second.a; ++track)
        if (!toc_.count(toBcd(track)))
            return "the table of contents has no entry for track " + std::to_string(track);
    return {};
}

std::string RawQTracker::position(int lba, const QChannel& q)
{
    const auto& b = q.bytes;
    auto absolute = bcdFrames(b[7], b[8], b[9]);
    if (!absolute || *absolute != lba + kMsfOffset)
        return lbaText(lba) + "the absolute time is not LBA + 150";
    auto rel = bcdFrames(b[3], b[4], b[5]);
    if (!rel || b[6] != 0)
        return lbaText(lba) + "the relative time is not valid BCD";
    auto index = fromBcd(b[2]);
    if (!index)
        return lbaText(lba) + "the index is not valid BCD";
    std::string problem;
    if (b[1] == kLeadOutTrack) {
        problem = leadOutBlock(lba, *index, *rel);
    } else {
        auto track = fromBcd(b[1]);
        if (!track || *track < 1)
            return lbaText(lba) + "the track number is not valid BCD";
        if (leadOutStart_)
            return lbaText(lba) + "track blocks after the lead-out";
        if (lba >= lastLeadOutStart_)
            return lbaText(lba) + "the program area runs past the last possible lead-out start";
        problem = trackBlock(lba, b[0] >> 4, *track, *index, *rel);
    }
    if (!problem.empty())
        return lbaText(lba) + problem;
    lastPositionLba_ = lba;
    return {};
}

std::string RawQTracker::trackBlock(int lba, int ctl, int track, int index, int rel)
{
    int current = tracks_.empty() ? 0 : tracks_.back().number;
    if (track != current)
        return startTrack(lba, ctl, track, index, rel);
    DiscTrack& t = tracks_.back();
    if (ctl != t.control)
        return "the CONTROL bits change within track " + std::to_string(track);
    if (index != index_ && index != index_ + 1)
        return "index " + std::to_string(index) + " does not follow index " + std::to_string(index_);
    if (index == 0) {
        if (rel < 1 || lba + rel != *pregapEnd_)
            return "the pre-gap's relative time does not count down to index 1";
        return {};
    }
    if (index == 1 && index_ == 0)
        return indexOneStarts(lba, rel);
    if (index != index_)
        t.indexes.push_back(lba);
    index_ = index;
    if (lba - rel != *trackStart_)
        return "the relative time does not count up from index 1";
    return {};
}

std::string RawQTracker::startTrack(int lba, int ctl, int track, int index, int rel)
{
    int current = tracks_.empty() ? 0 : tracks_.back().number;
    if (track < current)
        return "the track number decreases";
    if (track != current + 1)
        return "track " + std::to_string(track) + " does not follow track " + std::to_string(current);
    if (!tracks_.empty() && !trackStart_)
        return "track " + std::to_string(current) + " has no index 1";
    if (index > 1)
        return "a track must begin with index 0 or 1";
    auto point = toc_.find(toBcd(track));
    if (point == toc_.end())
        return "track " + std::to_string(track) + " is not in the table of contents";
    if (point->second.ctl != ctl)
        return "track " + std::to_string(track) + "'s CONTROL bits differ from the table of contents";
    DiscTrack t;
    t.number = track;
    t.control = static_cast<std::uint8_t>(ctl);
    t.pregapStart = tracks_.empty() ? -kMsfOffset : lba; // track 1's pre-gap is the whole pause
    t.start = lba;
    tracks_.push_back(t);
    trackStart_.reset();
    pregapEnd_.reset();
    index_ = index;
    if (index == 0) {
        if (rel < 1)
            return "the pre-gap's relative time does not count down to index 1";
        pregapEnd_ = lba + rel;
        return {};
    }
    return indexOneStarts(lba, rel);
}

std::string RawQTracker::indexOneStarts(int lba, int rel)
{
    DiscTrack& t = tracks_.back();
    int start = lba - rel;
    if (start > lba || start <= lastPositionLba_)
        return "index 1 of track " + std::to_string(t.number) + " does not start at relative time 0";
    if (pregapEnd_ && start != *pregapEnd_)
        return "the pre-gap of track " + std::to_string(t.number) + " does not end where index 1 begins";
    if (t.number == 1 && start < 0)
        return "track 1 needs a pre-gap of at least 2 seconds";
    const TocPoint& point = toc_.at(toBcd(t.number));
    if (point.a != start + kMsfOffset)
        return "track " + std::to_string(t.number) + " starts at LBA " + std::to_string(start)
            + " but the table of contents says " + std::to_string(point.a - kMsfOffset);
    t.start = start;
    if (!pregapEnd_)
        t.pregapStart = start;
    trackStart_ = start;
    index_ = 1;
    return {};
}

std::string RawQTracker::leadOutBlock(int lba, int index, int rel)
{
    if (index != 1)
        return "the lead-out must carry index 1";
    if (!leadOutStart_) {
        if (tracks_.empty() || !trackStart_)
            return "the lead-out begins before the last track's index 1";
        if (lba > lastLeadOutStart_)
            return "the lead-out starts after the last possible lead-out start";
        if (toc_.at(kPointLastTrack).a != tracks_.back().number)
            return "the last track is not the one the table of contents names";
        if (toc_.at(kPointLeadOut).a != lba + kMsfOffset)
            return "the lead-out starts at LBA " + std::to_string(lba) + " but the table of contents says "
                + std::to_string(toc_.at(kPointLeadOut).a - kMsfOffset);
        if (rel != 0)
            return "the lead-out's relative time does not start at 0";
        leadOutStart_ = lba;
        return {};
    }
    if (rel != lba - *leadOutStart_)
        return "the lead-out's relative time does not count up";
    return {};
}

std::string RawQTracker::modeTwoOrThree(int lba, const QChannel& q)
{
    auto frame = fromBcd(q.bytes[9]);
    if (!frame || *frame != (lba + kMsfOffset) % kFramesPerSecond)
        return lbaText(lba) + "the AFRAME of a catalog or ISRC block does not match its address";
    return {};
}

DiscLayout RawQTracker::layout() const
{
    DiscLayout layout;
    layout.tracks = tracks_;
    layout.leadOut = leadOutStart_.value_or(0);
    return layout;
}

} // namespace vdrive
