#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "disc/cd_text_set.h"
#include "disc/isrc.h"
#include "disc/msf.h"

namespace disc {

enum class TrackMode : std::uint8_t {
    AUDIO = 0,
    MODE0 = 1,
    MODE1 = 2,
    MODE2 = 3,
    MODE2_FORM1 = 4,
    MODE2_FORM2 = 5,
    MODE2_FORM_MIX = 6,
    MODE1_RAW = 7,
    MODE2_RAW = 8,
};

// One data piece of a track with its own mode.
struct SubTrack {
    TrackMode mode = TrackMode::AUDIO;
    Msf length;
};

// One track of the disc to be written. Its length includes its pre-gap; the
// pre-gap length is the offset of index 1 from the track's first frame.
class Track {
public:
    static constexpr std::size_t kMaxIndexMarks = 98; // indexes 2-99
    static constexpr int kTooManyIndexMarks = 1;

    explicit Track(TrackMode mode = TrackMode::AUDIO) : mode_(mode) {}

    TrackMode mode() const { return mode_; }

    int setLength(Msf length);
    Msf length() const { return length_; }
    void setPregap(Msf pregap) { start_ = pregap; }
    Msf start() const { return start_; } // pre-gap length
    void setEnd(Msf end) { end_ = end; }
    Msf end() const { return end_; }

    void addSubTrack(SubTrack piece) { subTracks_.push_back(piece); }
    const std::vector<SubTrack>& subTracks() const { return subTracks_; }

    // Offsets from index 1 giving indexes 2, 3, ... in order. Returns 0, or
    // kTooManyIndexMarks when all 98 are taken.
    int addIndexMark(Msf offset);
    std::size_t indexMarkCount() const { return indexMarks_.size(); }
    // Index mark i; 0 for i outside 0 ... count - 1.
    Msf indexMark(std::size_t i) const;

    void setIsrc(const Isrc& code) { isrc_ = code; }
    bool isrcValid() const { return isrc_.has_value(); }
    // The code; all zero when none is set.
    Isrc isrc() const { return isrc_.value_or(Isrc{}); }

    void setCopyPermitted(bool on) { copyPermitted_ = on; }
    void setPreEmphasis(bool on) { preEmphasis_ = on; }
    void setFourChannel(bool on) { fourChannel_ = on; }
    bool copyPermitted() const { return copyPermitted_; }
    bool preEmphasis() const { return preEmphasis_; }
    bool fourChannel() const { return fourChannel_; }

    int addCdTextItem(CdTextEntry entry) { return cdText_.add(std::move(entry)); }
    CdTextSet& cdText() { return cdText_; }
    const CdTextSet& cdText() const { return cdText_; }

    // Each sub-track piece has a length that is not negative.
    bool checkConsistency() const;

private:
    TrackMode mode_;
    Msf length_;
    Msf start_;
    Msf end_;
    std::vector<SubTrack> subTracks_;
    std::vector<Msf> indexMarks_;
    std::optional<Isrc> isrc_;
    bool copyPermitted_ = false;
    bool preEmphasis_ = false;
    bool fourChannel_ = false;
    CdTextSet cdText_;
};

} // namespace disc
