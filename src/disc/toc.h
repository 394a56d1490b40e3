#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "disc/cd_text_set.h"
#include "disc/msf.h"
#include "disc/track.h"

namespace disc {

enum class DiscType : std::uint8_t { CD_DA = 0, CD_ROM = 1, CD_I = 2, CD_ROM_XA = 3 };

// One track's place on the disc. Positions are relative to track 1's index 1
// (position 0 is disc time 00:02:00).
struct TocEntry {
    int trackNumber = 0;
    Track track;
    Msf absoluteStart; // first frame, including the track's own pre-gap
    Msf start;         // first frame of index 1
    Msf end;           // first frame after the track
};

class Toc;

// Walks the tracks of a Toc in order.
class TocCursor {
public:
    explicit TocCursor(const Toc& toc) : toc_(toc) {}
    // The first track with its index-1 position and end; null for an empty Toc.
    const Track* first(Msf& start, Msf& end);
    // The next track; null after the last.
    const Track* next(Msf& start, Msf& end);

private:
    const Toc& toc_;
    std::size_t position_ = 0;
};

// The table of contents of the disc to be written: tracks back to back, the
// total length, the catalog number and the disc-level CD-TEXT.
class Toc {
public:
    static constexpr int kInvalidCatalog = 1;

    Toc() = default;

    DiscType type() const { return type_; }
    void setType(DiscType type) { type_ = type; }

    // Appends a copy of the track and recomputes every position.
    void append(const Track& track);
    int trackCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<TocEntry>& entries() const { return entries_; }
    Msf length() const { return length_; }

    // 13 digits, each a value 0-9. Returns 0, or kInvalidCatalog (nothing
    // changed) when a digit is above 9.
    int setCatalog(const std::array<std::uint8_t, 13>& digits);
    bool catalogValid() const { return catalogValid_; }
    // Digit i (0-12); 0 outside that range.
    int catalogDigit(int i) const;

    // Mode of the first sub-track of the first track (lead-in) and of the last
    // sub-track of the last track (lead-out); AUDIO when there is none.
    TrackMode leadInMode() const;
    TrackMode leadOutMode() const;

    // The entry with this track number, or null.
    const TocEntry* findTrack(int trackNumber) const;
    TocCursor cursor() const { return TocCursor(*this); }

    // Track number 0 is the disc; an item for a track that does not exist is
    // dropped without a report.
    void addCdTextItem(int trackNumber, CdTextEntry entry);
    void removeCdTextItem(int trackNumber, std::uint8_t packType, int block);
    const CdTextEntry* cdTextItem(int trackNumber, int block, std::uint8_t packType) const;
    void setCdTextLanguage(int block, int code) { cdText_.setLanguage(block, code); }
    int cdTextLanguage(int block) const { return cdText_.language(block); }
    const CdTextSet& cdText() const { return cdText_; }

    // Track numbers run 1 ... n in order, every track starts where the one
    // before it ends (the first at 0), index 1 lies its pre-gap after its
    // start, and the length is the end of the last track.
    bool checkConsistency() const;

private:
    void recomputePositions();
    CdTextSet* cdTextOf(int trackNumber);

    DiscType type_ = DiscType::CD_DA;
    std::vector<TocEntry> entries_;
    Msf length_;
    bool catalogValid_ = false;
    std::array<std::uint8_t, 13> catalog_{};
    CdTextSet cdText_;
};

} // namespace disc
