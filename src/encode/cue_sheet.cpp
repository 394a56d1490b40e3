#include "encode/cue_sheet.h"

#include <algorithm>

#include "disc/cd_audio.h"

namespace encode {

namespace {

// Fills consecutive 8-byte entries of a buffer sized in advance.
class CueWriter {
public:
    explicit CueWriter(std::span<std::uint8_t> buffer) : buffer_(buffer) {}

    bool put(std::uint8_t ctlAdr, std::uint8_t track, std::uint8_t index, std::uint8_t dataForm, disc::Msf time)
    {
        return putRaw({ctlAdr, track, index, dataForm, 0, static_cast<std::uint8_t>(time.minutes()),
                       static_cast<std::uint8_t>(time.seconds()), static_cast<std::uint8_t>(time.frames())});
    }

    bool putRaw(const std::array<std::uint8_t, kCueEntryBytes>& entry)
    {
        if (written_ + kCueEntryBytes > buffer_.size())
            return false;
        std::copy(entry.begin(), entry.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(written_));
        written_ += kCueEntryBytes;
        return true;
    }

    std::size_t written() const { return written_; }

private:
    std::span<std::uint8_t> buffer_;
    std::size_t written_ = 0;
};

char asciiDigit(int value) { return static_cast<char>('0' + value); }
std::uint8_t asciiByte(int value) { return static_cast<std::uint8_t>(asciiDigit(value)); }

disc::Msf discTime(disc::Msf tocPosition) { return tocPosition + disc::Msf(disc::kPregapFrames); }

std::uint8_t trackCtl(const disc::Track& track)
{
    std::uint8_t ctl = 0;
    if (track.mode() == disc::TrackMode::AUDIO) {
        if (track.copyPermitted())
            ctl |= 0x20;
        if (track.preEmphasis())
            ctl |= 0x10;
        if (track.fourChannel())
            ctl |= 0x80;
    } else {
        ctl |= 0x40;
        if (track.copyPermitted())
            ctl |= 0x20;
    }
    return ctl;
}

void putCatalog(CueWriter& out, const disc::Catalog& digits, std::uint8_t ctl)
{
    std::array<std::uint8_t, kCueEntryBytes> first{};
    std::array<std::uint8_t, kCueEntryBytes> second{};
    first[0] = second[0] = static_cast<std::uint8_t>(ctl | kCueAdrCatalog);
    for (std::size_t i = 0; i < 7; ++i)
        first[1 + i] = asciiByte(digits[i]);
    for (std::size_t i = 0; i < 6; ++i)
        second[1 + i] = asciiByte(digits[7 + i]);
    out.putRaw(first);
    out.putRaw(second);
}

disc::Catalog catalogOf(const disc::Toc& toc)
{
    disc::Catalog digits{};
    for (std::size_t i = 0; i < digits.size(); ++i)
        digits[i] = static_cast<std::uint8_t>(toc.catalogDigit(static_cast<int>(i)));
    return digits;
}

bool putIsrc(CueWriter& out, const disc::Isrc& code, std::uint8_t ctl, int number)
{
    const auto ctlAdr = static_cast<std::uint8_t>(ctl | kCueAdrIsrc);
    const auto tno = static_cast<std::uint8_t>(number);
    std::array<std::uint8_t, kCueEntryBytes> first{ctlAdr, tno};
    first[2] = static_cast<std::uint8_t>(code.country[0]);
    first[3] = static_cast<std::uint8_t>(code.country[1]);
    first[4] = static_cast<std::uint8_t>(code.owner[0]);
    first[5] = static_cast<std::uint8_t>(code.owner[1]);
    first[6] = static_cast<std::uint8_t>(code.owner[2]);
    first[7] = asciiByte(code.year[0]);
    std::array<std::uint8_t, kCueEntryBytes> second{ctlAdr, tno};
    second[2] = asciiByte(code.year[1]);
    for (std::size_t i = 0; i < 5; ++i)
        second[3 + i] = asciiByte(code.serial[i]);
    return out.putRaw(first) && out.putRaw(second);
}

void putTrack(CueWriter& out, const disc::TocEntry& entry)
{
    const disc::Track& track = entry.track;
    const std::uint8_t ctl = trackCtl(track);
    const auto ctlAdr = static_cast<std::uint8_t>(ctl | kCueAdrPosition);
    const auto tno = static_cast<std::uint8_t>(entry.trackNumber);
    if (track.mode() == disc::TrackMode::AUDIO && track.isrcValid())
        putIsrc(out, track.isrc(), ctl, entry.trackNumber);
    if (entry.trackNumber == 1)
        out.put(ctlAdr, tno, 0, kCueDataFormAudio, disc::Msf());
    else if (track.start().lba() != 0)
        out.put(ctlAdr, tno, 0, kCueDataFormAudio, discTime(entry.start - track.start()));
    out.put(ctlAdr, tno, 1, kCueDataFormAudio, discTime(entry.start));
    for (std::size_t i = 0; i < track.indexMarkCount(); ++i)
        out.put(ctlAdr, tno, static_cast<std::uint8_t>(i + 2), kCueDataFormAudio,
                discTime(entry.start + track.indexMark(i)));
}

} // namespace

std::size_t countCueSheetEntries(const disc::Toc& toc)
{
    if (toc.trackCount() == 0)
        return 0;
    std::size_t count = 3; // lead-in, track 1 pre-gap, lead-out
    if (toc.catalogValid())
        count += 2;
    for (const auto& entry : toc.entries()) {
        const disc::Track& track = entry.track;
        count += 1;
        if (entry.trackNumber >= 2 && track.start().lba() != 0)
            count += 1;
        if (track.mode() == disc::TrackMode::AUDIO && track.isrcValid())
            count += 2;
        count += track.indexMarkCount();
    }
    return count;
}

std::vector<std::uint8_t> buildCueSheet(const disc::Toc& toc, bool withCdText)
{
    const std::size_t count = countCueSheetEntries(toc);
    if (count == 0)
        return {};
    std::vector<std::uint8_t> sheet(count * kCueEntryBytes);
    CueWriter out(sheet);
    const std::uint8_t leadInCtl = toc.leadInMode() == disc::TrackMode::AUDIO ? 0x00 : 0x40;
    if (toc.catalogValid())
        putCatalog(out, catalogOf(toc), leadInCtl);
    out.put(static_cast<std::uint8_t>(leadInCtl | kCueAdrPosition), 0, 0,
            withCdText ? kCueDataFormLeadInCdText : kCueDataFormLeadInOut, disc::Msf());
    for (const auto& entry : toc.entries())
        putTrack(out, entry);
    out.put(0x01, kCueLeadOutTrack, 1, kCueDataFormLeadInOut, discTime(toc.length()));
    sheet.resize(out.written()); // equal to the count; never larger than it
    return sheet;
}

RawCueSheet buildRawCueSheet(std::span<const RawCueTrack> tracks, const std::optional<disc::Catalog>& catalog)
{
    RawCueSheet sheet;
    sheet.bytes.assign(RawCueSheet::kCapacity, 0);
    if (tracks.empty())
        return sheet;
    CueWriter out(sheet.bytes);
    bool fits = true;
    if (catalog) {
        fits = out.written() + 2 * kCueEntryBytes <= RawCueSheet::kCapacity;
        if (fits)
            putCatalog(out, *catalog, 0x00);
    }
    fits = fits && out.put(0x01, 0, 0, kCueDataFormLeadInOut, disc::Msf());
    // v: absolute disc frame where the track's own audio starts.
    std::int32_t v = disc::kPregapFrames;
    for (std::size_t k = 0; k < tracks.size() && fits; ++k) {
        const RawCueTrack& track = tracks[k];
        const auto tno = static_cast<std::uint8_t>(k + 1);
        const std::int32_t index1 = v + track.ownPregap;
        if (track.isrc)
            fits = putIsrc(out, *track.isrc, 0x00, tno);
        if (k == 0)
            fits = fits && out.put(0x01, tno, 0, kCueDataFormAudio, disc::Msf());
        else if (track.pregap + track.ownPregap > 0)
            fits = fits && out.put(0x01, tno, 0, kCueDataFormAudio, disc::Msf(v - track.pregap));
        fits = fits && out.put(0x01, tno, 1, kCueDataFormAudio, disc::Msf(index1));
        v += track.frames;
    }
    fits = fits && out.put(0x01, kCueLeadOutTrack, 1, kCueDataFormLeadInOut, disc::Msf(v));
    if (!fits) {
        sheet.bytes.assign(RawCueSheet::kCapacity, 0);
        return sheet;
    }
    sheet.length = out.written();
    return sheet;
}

} // namespace encode
