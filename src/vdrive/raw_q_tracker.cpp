/*
 * Checks a raw write's Q sub-channel one block at a time and builds the disc layout it describes.
 * accept sends lead-in blocks (below LBA -kMsfOffset) to leadIn, which collects the table of
 * contents into toc_, keyed by the point byte. The first block at or after that LBA runs
 * enterProgramArea, which needs a complete table. After that, mode-1 blocks go through position to
 * trackBlock, startTrack and indexOneStarts, or to leadOutBlock, and mode-2 and mode-3 blocks go
 * to modeTwoOrThree. The running time, current index, pre-gap end, track start and last position
 * LBA carry over from one call to the next, so blocks must arrive in rising LBA order. Each check
 * returns empty on success, or a message prefixed with the LBA.
 */
#include "vdrive/raw_q_tracker.h"

#include "vdrive/bcd.h"
#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

// Lead-in point values for the first track, the last track and the lead-out start. Every other
// point is a track number in BCD.
constexpr int kPointFirstTrack = 0xA0;
constexpr int kPointLastTrack = 0xA1;
constexpr int kPointLeadOut = 0xA2;
// The track number that lead-out Q blocks carry.
constexpr std::uint8_t kLeadOutTrack = 0xAA;

// Frames of a BCD minute/second/frame triple, or nothing when invalid.
std::optional<int> bcdFrames(std::uint8_t m, std::uint8_t s, std::uint8_t f)
{
    auto mm = fromBcd(m);
    auto ss = fromBcd(s);
    auto ff = fromBcd(f);
    // Each byte must be valid BCD, with seconds at most 59 and frames at most 74, before the
    // triple is counted as frames through Msf.
    if (!mm || !ss || !ff || *ss > 59 || *ff > 74)
        return std::nullopt;
    return Msf{*mm, *ss, *ff}.frames();
}

std::string lbaText(int lba) { return "LBA " + std::to_string(lba) + ": "; }

} // namespace

RawQTracker::RawQTracker(int leadInStartLba, int lastLeadOutStartLba, int minTrackFrames)
    : leadInStart_(leadInStartLba), lastLeadOutStart_(lastLeadOutStartLba), minTrackFrames_(minTrackFrames)
{
}

// Measures from tracks_.back().start, which is the index-1 LBA once the track has reached index 1.
// With no tracks this always passes. The seconds in the message are minTrackFrames_ divided by
// kFramesPerSecond, rounded down.
std::string RawQTracker::lastTrackEndsAt(int lba) const
{
    if (tracks_.empty() || lba - tracks_.back().start >= minTrackFrames_)
        return {};
    return "track " + std::to_string(tracks_.back().number) + " is shorter than "
        + std::to_string(minTrackFrames_ / kFramesPerSecond) + " seconds";
}

std::string RawQTracker::accept(int lba, const QChannel& q)
{
    // The low nibble of Q byte 0 is the mode. The high nibble holds the CONTROL bits, which are
    // taken later as b[0] >> 4.
    int adr = q.bytes[0] & 0x0F;
    if (lba < -kMsfOffset) {
        if (adr != 1)
            return lbaText(lba) + "Q mode " + std::to_string(adr) + " in the lead-in";
        return leadIn(lba, q);
    }
    // The table of contents is checked once, at the first block of the pause or program area.
    // programStarted_ is set only on success, so a failed check runs again on the next call.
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
    // The running time in bytes 3-5 must rise by exactly one frame from the previous lead-in
    // block. The first block sets the baseline, and the baseline moves only after the block
    // passes.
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
    // For A0 and A1, byte 7 holds a BCD track number from 1 to 99 and byte 9 must be 0. A0's byte
    // 8 must be one of three disc-type values, and A1's byte 8 must be 0.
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
        // Any other point must be a BCD number of at least 1, or A2. Its time in bytes 7-9 is
        // stored in a as frames of absolute time.
        auto number = fromBcd(static_cast<std::uint8_t>(point));
        if (point != kPointLeadOut && (!number || *number < 1))
            return lbaText(lba) + "the lead-in names an unknown point";
        auto time = bcdFrames(b[7], b[8], b[9]);
        if (!time)
            return lbaText(lba) + "the lead-in point's time is not valid BCD";
        entry.a = *time;
    }
    // The first copy of a point is kept. Every repeat of that point must equal it field for field.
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
    // The first track must be 1. Each track from first to last must have an entry under its BCD
    // code, so track 12 is looked up at key 0x12.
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
    // Absolute time in bytes 7-9 must equal lba + kMsfOffset, so LBA -kMsfOffset carries absolute
    // time 0.
    if (!absolute || *absolute != lba + kMsfOffset)
        return lbaText(lba) + "the absolute time is not LBA + 150";
    auto rel = bcdFrames(b[3], b[4], b[5]);
    if (!rel || b[6] != 0)
        return lbaText(lba) + "the relative time is not valid BCD";
    auto index = fromBcd(b[2]);
    if (!index)
        return lbaText(lba) + "the index is not valid BCD";
    std::string problem;
    // Track AA marks the lead-out. Once the lead-out has begun, blocks with any other track number
    // are refused.
    if (b[1] == kLeadOutTrack) {
        problem = leadOutBlock(lba, *index, *rel);
    } else {
        auto track = fromBcd(b[1]);
        if (!track || *track < 1)
            return lbaText(lba) + "the track number is not valid BCD";
        if (leadOutStart_)
            return lbaText(lba) + "track blocks after the lead-out";
        // Track blocks must lie below lastLeadOutStart_. The lead-out itself may start exactly
        // there, because leadOutBlock only refuses a start beyond it.
        if (lba >= lastLeadOutStart_)
            return lbaText(lba) + "the program area runs past the last possible lead-out start";
        problem = trackBlock(lba, b[0] >> 4, *track, *index, *rel);
    }
    if (!problem.empty())
        return lbaText(lba) + problem;
    // Only accepted mode-1 blocks advance lastPositionLba_, which indexOneStarts uses to reject a
    // start in the past.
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
    // Within a track, the index either stays the same or rises by one.
    if (index != index_ && index != index_ + 1)
        return "index " + std::to_string(index) + " does not follow index " + std::to_string(index_);
    // In the pre-gap, rel counts down, so lba + rel stays fixed at pregapEnd_. For example, with
    // pregapEnd_ 1000, LBA 998 must carry rel 2. Because rel 0 is refused, the block at pregapEnd_
    // must already be index 1.
    if (index == 0) {
        if (rel < 1 || lba + rel != *pregapEnd_)
            return "the pre-gap's relative time does not count down to index 1";
        return {};
    }
    if (index == 1 && index_ == 0)
        return indexOneStarts(lba, rel);
    // Each index above 1 records its first LBA in indexes.
    if (index != index_)
        t.indexes.push_back(lba);
    index_ = index;
    // From index 1 on, rel counts up, so lba - rel must stay equal to trackStart_.
    if (lba - rel != *trackStart_)
        return "the relative time does not count up from index 1";
    return {};
}

std::string RawQTracker::startTrack(int lba, int ctl, int track, int index, int rel)
{
    int current = tracks_.empty() ? 0 : tracks_.back().number;
    // The first track must be 1 (current is 0 with no tracks). The previous track must have
    // reached index 1 and lasted minTrackFrames_ up to this block. The new track must start at
    // index 0 or 1 and match the CONTROL bits in its table entry.
    if (track < current)
        return "the track number decreases";
    if (track != current + 1)
        return "track " + std::to_string(track) + " does not follow track " + std::to_string(current);
    if (!tracks_.empty() && !trackStart_)
        return "track " + std::to_string(current) + " has no index 1";
    if (index > 1)
        return "a track must begin with index 0 or 1";
    if (auto problem = lastTrackEndsAt(lba); !problem.empty())
        return problem;
    auto point = toc_.find(toBcd(track));
    if (point == toc_.end())
        return "track " + std::to_string(track) + " is not in the table of contents";
    if (point->second.ctl != ctl)
        return "track " + std::to_string(track) + "'s CONTROL bits differ from the table of contents";
    DiscTrack t;
    t.number = track;
    t.control = static_cast<std::uint8_t>(ctl);
    // Track 1's pre-gap begins at LBA -kMsfOffset. A later track's pre-gap begins at its first
    // block.
    t.pregapStart = tracks_.empty() ? -kMsfOffset : lba; // track 1's pre-gap is the whole pause
    // An ISRC seen before any track belongs to track 1.
    if (tracks_.empty())
        t.isrc = pendingIsrc_;
    // This start is provisional; indexOneStarts replaces it with the index-1 LBA.
    t.start = lba;
    tracks_.push_back(t);
    // Per-track state is cleared so that checks from the previous track do not carry into this
    // one.
    trackStart_.reset();
    pregapEnd_.reset();
    index_ = index;
    if (index == 0) {
        if (rel < 1)
            return "the pre-gap's relative time does not count down to index 1";
        // The pre-gap's first rel fixes where index 1 must begin. For example, LBA 5000 with rel
        // 150 gives 5150.
        pregapEnd_ = lba + rel;
        return {};
    }
    return indexOneStarts(lba, rel);
}

std::string RawQTracker::indexOneStarts(int lba, int rel)
{
    DiscTrack& t = tracks_.back();
    int start = lba - rel;
    // start = lba - rel must lie after the last accepted mode-1 block. For example, LBA 1000 with
    // rel 5 after block 999 gives 995 and is refused.
    if (start > lba || start <= lastPositionLba_)
        return "index 1 of track " + std::to_string(t.number) + " does not start at relative time 0";
    if (pregapEnd_ && start != *pregapEnd_)
        return "the pre-gap of track " + std::to_string(t.number) + " does not end where index 1 begins";
    // Track 1's index 1 may not fall inside the pause before LBA 0.
    if (t.number == 1 && start < 0)
        return "track 1 needs a pre-gap of at least 2 seconds";
    // The table stores absolute frames, so a track starting at LBA 0 needs an entry of kMsfOffset.
    const TocPoint& point = toc_.at(toBcd(t.number));
    if (point.a != start + kMsfOffset)
        return "track " + std::to_string(t.number) + " starts at LBA " + std::to_string(start)
            + " but the table of contents says " + std::to_string(point.a - kMsfOffset);
    t.start = start;
    // A track that began at index 1 has no pre-gap, so its pre-gap starts where it does.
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
    // The first lead-out block fixes leadOutStart_ after several checks. The last track must have
    // reached index 1 and be the track A1 names. The block must match A2's time, carry rel 0, and
    // leave the last track at least minTrackFrames_ long. Later lead-out blocks only need rel to
    // count up from leadOutStart_.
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
        if (auto problem = lastTrackEndsAt(lba); !problem.empty())
            return problem;
        leadOutStart_ = lba;
        return {};
    }
    if (rel != lba - *leadOutStart_)
        return "the lead-out's relative time does not count up";
    return {};
}

std::string RawQTracker::modeTwoOrThree(int lba, const QChannel& q)
{
    const auto& b = q.bytes;
    auto frame = fromBcd(b[9]);
    // Byte 9 is the frame part of the absolute time, in BCD. It must equal (lba + kMsfOffset)
    // modulo kFramesPerSecond.
    if (!frame || *frame != (lba + kMsfOffset) % kFramesPerSecond)
        return lbaText(lba) + "the AFRAME of a catalog or ISRC block does not match its address";
    bool catalog = (b[0] & 0x0F) == 2;
    auto text = catalog ? catalogOf(q) : isrcOf(q);
    if (text.empty())
        return lbaText(lba) + (catalog ? "the catalog number is not 13 BCD digits" : "the ISRC is not valid");
    // The catalog is kept for the whole disc. An ISRC goes to the pending slot before any track,
    // or to the current track after that. The first value is stored, and any later value must
    // equal it.
    std::string& kept = catalog ? catalog_ : (tracks_.empty() ? pendingIsrc_ : tracks_.back().isrc);
    if (!kept.empty() && kept != text)
        return lbaText(lba) + (catalog ? "the catalog number changes" : "the ISRC changes within a track");
    kept = text;
    return {};
}

std::string RawQTracker::catalogOf(const QChannel& q)
{
    const auto& b = q.bytes;
    std::string digits;
    for (int k = 0; k < 14; ++k) {
        // Reads the digits from bytes 1-7, high nibble first. The 14th nibble (the low nibble of
        // byte 7) and all of byte 8 must be zero; then the 13 digits are returned.
        int nibble = (k % 2 == 0 ? b[1 + k / 2] >> 4 : b[1 + k / 2]) & 0x0F;
        if (k == 13)
            return nibble == 0 && b[8] == 0 ? digits : std::string();
        if (nibble > 9)
            return {};
        digits.push_back(static_cast<char>('0' + nibble));
    }
    return {};
}

std::string RawQTracker::isrcOf(const QChannel& q)
{
    const auto& b = q.bytes;
    // Five 6-bit characters in bytes 1-4 (two zero bits after them), then
    // seven BCD digits and four zero bits in bytes 5-8.
    std::uint32_t bits = static_cast<std::uint32_t>(b[1]) << 24 | static_cast<std::uint32_t>(b[2]) << 16
        | static_cast<std::uint32_t>(b[3]) << 8 | b[4];
    // The two bits after the five characters, and the low nibble of byte 8, must be zero.
    if ((bits & 0x3) != 0 || (b[8] & 0x0F) != 0)
        return {};
    std::string text;
    for (int k = 0; k < 5; ++k) {
        // Character k comes from bits 31-26, 25-20 and so on of bytes 1-4. Codes 0-9 are digits,
        // and codes 0x11-0x2A are letters, so code 0x11 gives 'A'. Any other code makes the ISRC
        // invalid.
        int code = static_cast<int>(bits >> (26 - 6 * k)) & 0x3F;
        if (code <= 9)
            text.push_back(static_cast<char>('0' + code));
        else if (code >= 0x11 && code <= 0x2A)
            text.push_back(static_cast<char>('A' + code - 0x11));
        else
            return {};
    }
    for (int k = 0; k < 7; ++k) {
        // The seven digits are the nibbles of bytes 5-8, high nibble first, ending at the high
        // nibble of byte 8.
        int nibble = (k % 2 == 0 ? b[5 + k / 2] >> 4 : b[5 + k / 2]) & 0x0F;
        if (nibble > 9)
            return {};
        text.push_back(static_cast<char>('0' + nibble));
    }
    return text;
}

DiscLayout RawQTracker::layout() const
{
    DiscLayout layout;
    layout.tracks = tracks_;
    // leadOut stays 0 until the lead-out has been seen.
    layout.leadOut = leadOutStart_.value_or(0);
    layout.catalog = catalog_;
    return layout;
}

} // namespace vdrive
