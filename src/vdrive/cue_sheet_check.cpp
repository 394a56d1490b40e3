#include "vdrive/cue_sheet_check.h"

#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

constexpr std::size_t kEntryBytes = 8;

struct Entry {
    std::uint8_t ctl;
    std::uint8_t adr;
    std::uint8_t tno;
    std::uint8_t index;
    std::uint8_t dataForm;
    std::uint8_t scms;
    std::uint8_t min;
    std::uint8_t sec;
    std::uint8_t frame;

    int frames() const { return Msf{min, sec, frame}.frames(); }
};

Entry entryAt(std::span<const std::uint8_t> sheet, std::size_t i)
{
    auto e = sheet.subspan(i * kEntryBytes, kEntryBytes);
    return Entry{static_cast<std::uint8_t>(e[0] >> 4), static_cast<std::uint8_t>(e[0] & 0x0F), e[1], e[2], e[3], e[4],
                 e[5], e[6], e[7]};
}

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isIsrcCharacter(std::uint8_t c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }

std::string at(std::size_t i, const std::string& what) { return "entry " + std::to_string(i) + ": " + what; }

class Checker {
public:
    Checker(std::span<const std::uint8_t> sheet, int minTrackFrames) : sheet_(sheet), minTrackFrames_(minTrackFrames) {}

    CueSheetCheck run()
    {
        if (sheet_.empty() || sheet_.size() % kEntryBytes != 0)
            return refuse("the length " + std::to_string(sheet_.size()) + " is not a whole number of 8-byte entries");
        count_ = sheet_.size() / kEntryBytes;
        std::size_t i = 0;
        if (entryAt(sheet_, 0).adr == 2) {
            if (!catalog())
                return fail();
            i = 2;
        }
        if (i >= count_ || !leadIn(i))
            return problem_.empty() ? refuse("no lead-in entry") : fail();
        for (++i; i < count_; ++i) {
            Entry e = entryAt(sheet_, i);
            if (e.adr == 3) {
                if (!isrc(i))
                    return fail();
                ++i;
                continue;
            }
            if (e.adr != 1)
                return refuse(at(i, "ADR " + std::to_string(e.adr) + " is not allowed here"));
            if (e.tno == 0xAA) {
                if (!leadOut(i))
                    return fail();
                if (i + 1 != count_)
                    return refuse(at(i, "entries follow the lead-out"));
                return done();
            }
            if (!position(i, e))
                return fail();
        }
        return refuse("no lead-out entry");
    }

private:
    bool catalog()
    {
        if (count_ < 2 || entryAt(sheet_, 1).adr != 2)
            return error("the catalog number needs two entries");
        auto first = sheet_.subspan(0, 8);
        auto second = sheet_.subspan(8, 8);
        for (int k = 1; k <= 7; ++k)
            if (!isDigit(first[k]))
                return error("the catalog number holds a character that is not a digit");
        for (int k = 1; k <= 6; ++k)
            if (!isDigit(second[k]))
                return error("the catalog number holds a character that is not a digit");
        if (second[7] != 0)
            return error(at(1, "byte 7 of the second catalog entry is not 0"));
        for (int k = 1; k <= 7; ++k)
            result_.layout.catalog.push_back(static_cast<char>(first[k]));
        for (int k = 1; k <= 6; ++k)
            result_.layout.catalog.push_back(static_cast<char>(second[k]));
        return true;
    }

    bool leadIn(std::size_t i)
    {
        Entry e = entryAt(sheet_, i);
        if (e.adr != 1 || e.tno != 0)
            return error(at(i, "the lead-in entry must come first (after an optional catalog number)"));
        if (e.index != 0)
            return error(at(i, "the lead-in entry must have index 0"));
        if (e.dataForm != 0x01 && e.dataForm != 0x41)
            return error(at(i, "data form " + hex(e.dataForm) + " is not valid for an audio lead-in"));
        if (e.frames() != 0)
            return error(at(i, "the lead-in entry must be at 00:00:00"));
        result_.cdTextInLeadIn = e.dataForm == 0x41;
        return true;
    }

    bool isrc(std::size_t i)
    {
        if (i + 1 >= count_ || entryAt(sheet_, i + 1).adr != 3)
            return error(at(i, "the ISRC needs two entries"));
        Entry e = entryAt(sheet_, i);
        if (entryAt(sheet_, i + 1).tno != e.tno)
            return error(at(i + 1, "the two ISRC entries name different tracks"));
        const auto& tracks = result_.layout.tracks;
        bool trackBegun = !tracks.empty() && tracks.back().number >= e.tno;
        if (trackBegun || i + 2 >= count_ || entryAt(sheet_, i + 2).tno != e.tno || entryAt(sheet_, i + 2).adr != 1)
            return error(at(i, "the ISRC entries must come right before their track's first entry"));
        auto first = sheet_.subspan(i * kEntryBytes, 8);
        auto second = sheet_.subspan((i + 1) * kEntryBytes, 8);
        for (int k = 2; k <= 6; ++k)
            if (!isIsrcCharacter(first[k]))
                return error(at(i, "the ISRC holds a character that is not a digit or capital letter"));
        if (!isDigit(first[7]))
            return error(at(i, "the ISRC year is not digits"));
        for (int k = 2; k <= 7; ++k)
            if (!isDigit(second[k]))
                return error(at(i + 1, "the ISRC year or serial number is not digits"));
        pendingIsrc_.assign(first.begin() + 2, first.end());
        pendingIsrc_.append(second.begin() + 2, second.end());
        pendingIsrcTrack_ = e.tno;
        return true;
    }

    bool position(std::size_t i, const Entry& e)
    {
        if (e.tno < 1 || e.tno > 99)
            return error(at(i, "track number " + std::to_string(e.tno) + " is outside 1-99"));
        if (e.index > 99)
            return error(at(i, "index " + std::to_string(e.index) + " is outside 0-99"));
        if (e.dataForm != 0x00)
            return error(at(i, "data form " + hex(e.dataForm) + " is not audio data (00h)"));
        if (e.ctl & 0x4)
            return error(at(i, "a data track in an audio session"));
        if (e.scms != 0x00 && e.scms != 0x80)
            return error(at(i, "SCMS byte " + hex(e.scms) + " is not valid"));
        if (!timeValid(e))
            return error(at(i, "the time is not a valid MSF value"));
        if (lastFrames_ >= 0 && e.frames() <= lastFrames_)
            return error(at(i, "the time does not increase"));
        lastFrames_ = e.frames();
        int lba = e.frames() - kMsfOffset;
        auto& tracks = result_.layout.tracks;
        if (tracks.empty() || e.tno != tracks.back().number) {
            int expected = tracks.empty() ? 1 : tracks.back().number + 1;
            if (e.tno != expected)
                return error(at(i, "track " + std::to_string(e.tno) + " does not follow in sequence"));
            if (!tracks.empty() && !hasIndex1_)
                return error(at(i, "track " + std::to_string(tracks.back().number) + " has no index 1"));
            if (tracks.empty() && (e.index != 0 || e.frames() != 0))
                return error(at(i, "track 1 must begin with index 0 at 00:00:00"));
            if (e.index > 1)
                return error(at(i, "a track must begin with index 0 or 1"));
            if (!tracks.empty() && !longEnough(tracks.back(), lba))
                return error(at(i, "track " + std::to_string(tracks.back().number) + " is shorter than "
                                    + std::to_string(minTrackFrames_ / kFramesPerSecond) + " seconds"));
            DiscTrack t;
            t.number = e.tno;
            t.control = e.ctl;
            if (pendingIsrcTrack_ == e.tno)
                t.isrc = pendingIsrc_;
            t.pregapStart = lba;
            t.start = lba;
            tracks.push_back(t);
            hasIndex1_ = e.index == 1;
            lastIndex_ = e.index;
            return true;
        }
        DiscTrack& t = tracks.back();
        if (e.index != lastIndex_ + 1)
            return error(at(i, "index " + std::to_string(e.index) + " does not follow in sequence"));
        if (e.ctl != t.control)
            return error(at(i, "the CONTROL bits change within track " + std::to_string(t.number)));
        if (e.index == 1) {
            t.start = lba;
            hasIndex1_ = true;
            if (t.number == 1 && lba < 0)
                return error(at(i, "track 1 needs a pre-gap of at least 2 seconds"));
        } else {
            t.indexes.push_back(lba);
        }
        lastIndex_ = e.index;
        return true;
    }

    bool leadOut(std::size_t i)
    {
        Entry e = entryAt(sheet_, i);
        if (result_.layout.tracks.empty())
            return error(at(i, "no track before the lead-out"));
        if (!hasIndex1_)
            return error(at(i, "the last track has no index 1"));
        if (e.index != 1)
            return error(at(i, "the lead-out entry must have index 1"));
        if (e.dataForm != 0x01)
            return error(at(i, "data form " + hex(e.dataForm) + " is not valid for the lead-out"));
        if (!timeValid(e))
            return error(at(i, "the time is not a valid MSF value"));
        if (e.frames() <= lastFrames_)
            return error(at(i, "the lead-out time does not follow the last track"));
        result_.layout.leadOut = e.frames() - kMsfOffset;
        if (!longEnough(result_.layout.tracks.back(), result_.layout.leadOut))
            return error(at(i, "track " + std::to_string(result_.layout.tracks.back().number) + " is shorter than "
                                + std::to_string(minTrackFrames_ / kFramesPerSecond) + " seconds"));
        return true;
    }

    // From index 1 to the first block of what follows.
    bool longEnough(const DiscTrack& t, int end) const { return end - t.start >= minTrackFrames_; }

    static bool timeValid(const Entry& e) { return e.min <= 99 && e.sec <= 59 && e.frame <= 74; }
    static std::string hex(std::uint8_t v)
    {
        const char* digits = "0123456789ABCDEF";
        return std::string{digits[v >> 4], digits[v & 15], 'h'};
    }

    bool error(std::string problem)
    {
        problem_ = std::move(problem);
        return false;
    }
    CueSheetCheck refuse(std::string problem) { return CueSheetCheck{std::nullopt, std::move(problem)}; }
    CueSheetCheck fail() { return CueSheetCheck{std::nullopt, problem_}; }
    CueSheetCheck done() { return CueSheetCheck{result_, {}}; }

    std::span<const std::uint8_t> sheet_;
    int minTrackFrames_;
    std::size_t count_ = 0;
    std::string pendingIsrc_;
    int pendingIsrcTrack_ = -1;
    CueSheetLayout result_;
    std::string problem_;
    int lastFrames_ = -1;
    int lastIndex_ = 0;
    bool hasIndex1_ = false;
};

} // namespace

CueSheetCheck checkCueSheet(std::span<const std::uint8_t> sheet, int minTrackFrames)
{
    return Checker(sheet, minTrackFrames).run();
}

} // namespace vdrive
