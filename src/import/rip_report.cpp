/*
 * Turns a RipReport into the .log and .cue texts: ripLogText writes drive, settings, identifiers,
 * the table of contents and each track's file, CRC, rereads, error, checksums and verdict through
 * the message table; ripCueText walks the written tracks and places a pre-gap in the file before
 * its track when the two are contiguous.
 */
#include "import/rip_report.h"

#include <cstdio>

#include "import/import_messages.h"

namespace cdimport {

namespace {

std::string msf(std::uint32_t blocks)
{
    char text[16];
    // Blocks as minutes:seconds:frames at 75 a second: 4577 gives 01:01:02 (4577 ÷ 4500 = 1; 4577
    // ÷ 75 = 61, mod 60 = 1; 4577 mod 75 = 2).
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", blocks / 4500, blocks / 75 % 60, blocks % 75);
    return text;
}

// A cue sheet's quoted string: its quotes become apostrophes, line ends blanks.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
    return out + "\"";
}

} // namespace

std::string verdictText(const base::TextLookup& texts, int number, const AccurateRipVerdict& verdict)
{
    switch (verdict.status) {
    case AccurateRipStatus::Accurate:
        return texts.format(kTextAccuratelyRipped, number, verdict.confidence, verdict.v2 ? "v2" : "v1");
    case AccurateRipStatus::Mismatch:
        return texts.format(kTextNotAccurate, number);
    case AccurateRipStatus::NotInDatabase:
        break;
    }
    // NotInDatabase, and any status the switch does not name, gives the not-in-database text.
    return texts.format(kTextNotInDatabase, number);
}

std::string ripLogText(const RipReport& r, const base::TextLookup& texts)
{
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };
    line(r.program);
    line("");
    line(texts.format(kTextLogDrive, r.drive.c_str()));
    line(texts.format(kTextLogReadOffset, r.readOffset));
    line(texts.format(r.secure ? kTextLogSecureOn : kTextLogSecureOff, r.cacheKilobytes));
    line(texts.format(kTextLogFormat, r.format.c_str()));
    if (!r.artist.empty() || !r.album.empty())
        line(texts.format(kTextLogDisc, r.artist.c_str(), r.album.c_str()));
    char ids[64];
    // %08x keeps leading zeros: 0x1A2B3C becomes 001a2b3c.
    std::snprintf(ids, sizeof ids, "%08x", r.cddbId);
    line(texts.format(kTextLogIds, ids, r.musicBrainzId.empty() ? "-" : r.musicBrainzId.c_str()));
    if (r.toc) {
        line("");
        line(texts.text(kTextLogToc));
        for (std::size_t i = 0; i < r.toc->tracks.size(); ++i) {
            const TocDescriptor& t = r.toc->tracks[i];
            char row[96];
            // Columns: track number, start and length as MSF, first block, and last block (the
            // next entry's address less one).
            std::snprintf(row, sizeof row, "  %2d  %s  %s  %7u  %7u%s", t.number, msf(t.lba).c_str(),
                          msf(r.toc->trackFrames(i)).c_str(), t.lba, r.toc->next(i).lba - 1, t.isData() ? "  data" : "");
            line(row);
        }
    }
    for (const RipTrackReport& t : r.tracks) {
        line("");
        line(texts.format(kTextLogTrack, t.number, t.title.c_str()));
        // The CRC is printed upper-case with eight digits, unlike the lower-case checksum line
        // below.
        if (!t.file.empty()) {
            line(texts.format(kTextLogFile, t.file.c_str()));
            char crc[16];
            std::snprintf(crc, sizeof crc, "%08X", t.crc32);
            line(texts.format(kTextLogCrc, crc));
        }
        if (r.secure)
            line(texts.format(kTextLogRereads, t.rereadRuns));
        if (!t.error.empty())
            line("  " + t.error);
        if (t.checksums) {
            char sums[32];
            std::snprintf(sums, sizeof sums, "%08x / %08x", t.checksums->v1, t.checksums->v2);
            line(texts.format(kTextLogAccurateRipSums, sums));
        }
        if (t.verdict)
            line("  " + verdictText(texts, t.number, *t.verdict));
    }
    line("");
    for (const std::string& l : r.accurateRipLines)
        line(l);
    line(r.summary);
    return out;
}

std::string ripCueText(const RipReport& r)
{
    std::string out;
    char id[16];
    std::snprintf(id, sizeof id, "%08X", r.cddbId);
    out += "REM DISCID " + std::string(id) + "\n";
    out += "REM COMMENT " + quoted(r.program) + "\n";
    if (!r.artist.empty())
        out += "PERFORMER " + quoted(r.artist) + "\n";
    if (!r.album.empty())
        out += "TITLE " + quoted(r.album) + "\n";
    if (!r.extras.catalog.empty())
        out += "CATALOG " + r.extras.catalog + "\n";
    const RipTrackReport* previous = nullptr; // the file written just before, when it is the track before
    const RipTrackReport* hidden = nullptr;   // track 00: the audio before track 1's index 1
    for (const RipTrackReport& t : r.tracks) {
        if (t.file.empty()) {
            // An unwritten track breaks the chain, so the next track's pre-gap is never placed in
            // a file two tracks back.
            previous = nullptr;
            continue;
        }
        // Track 0 is held back: its file becomes the opening of track 1's entry rather than a
        // track of its own, and it never serves as previous.
        if (t.number == 0) {
            hidden = &t;
            continue;
        }
        char track[32];
        std::snprintf(track, sizeof track, "  TRACK %02d AUDIO\n", t.number);
        std::string head = track;
        if (!t.title.empty())
            head += "    TITLE " + quoted(t.title) + "\n";
        if (!r.artist.empty())
            head += "    PERFORMER " + quoted(r.artist) + "\n";
        if (const auto isrc = r.extras.isrc.find(t.number); isrc != r.extras.isrc.end())
            head += "    ISRC " + isrc->second + "\n";
        const std::string file = "FILE " + quoted(t.file) + " WAVE\n"; // the usual type of a track file, FLAC included
        const auto pregap = r.extras.pregapStart.find(t.number);
        // Hidden audio: track 1 opens in track 0's file with INDEX 00 at its start, and its INDEX
        // 01 lands at the start of its own file.
        if (hidden && t.number == 1) {
            out += "FILE " + quoted(hidden->file) + " WAVE\n" + head + "    INDEX 00 00:00:00\n" + file;
        } else if (previous && previous->number + 1 == t.number && previous->endBlock == t.startBlock
            && pregap != r.extras.pregapStart.end() && pregap->second >= previous->startBlock
            && pregap->second < t.startBlock) {
            // Pre-gap inside the previous file: the TRACK line goes before the new FILE, with
            // INDEX 00 at pregap − previous start; previous start 1000 and pregap 1150 give INDEX
            // 00 00:02:00.
            out += head + "    INDEX 00 " + msf(pregap->second - previous->startBlock) + "\n" + file;
        } else {
            // No usable pre-gap: the file opens the track and INDEX 01 follows at its start.
            out += file + head;
        }
        out += "    INDEX 01 00:00:00\n";
        previous = &t;
    }
    return out;
}

} // namespace cdimport
