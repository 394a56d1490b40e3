/*
 * Shows, without burning, the track layout, cue sheet and optional CD-TEXT packs that a burn of
 * the given files would send. runToc turns the arguments into layout rows, with playlists expanded
 * and cue sheets read as albums. It turns each row into a session track and builds the session TOC
 * from those tracks and disc details. The disc details come from the options, the settings and the
 * first cue row. Without --raw the cue sheet is built from that TOC; with --raw it is built from
 * the tracks, and CD-TEXT is turned off. The output is the track table, the cue sheet in hex and
 * then the CD-TEXT packs.
 */
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_start.h"
#include "app/language_files.h"
#include "app/settings.h"
#include "base/text_util.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"
#include "burn/burn_now.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/layout_arguments.h"
#include "disc/session_toc.h"
#include "encode/cd_text_pack_builder.h"
#include "encode/cue_sheet.h"
#include "layout/file_inspection.h"
#include "layout/track_item.h"
#include "layout/layout_messages.h"
#include "disc/cd_audio.h"

namespace cli {

namespace {

struct TocOptions {
    bool cdText = false;
    bool raw = false;
    bool exactLengths = false;
    // Optional, so that only an album title or artist left unset on the command line falls back to
    // the cue sheet or the settings.
    std::optional<std::string> albumTitle;
    std::optional<std::string> albumArtist;
    std::vector<std::string> files;
};

// The disc's tracks as a burn of the rows would declare them.
std::vector<disc::SessionTrack> sessionTracks(const std::vector<layout::TrackItem>& rows, bool exactLengths)
{
    std::vector<disc::SessionTrack> tracks;
    for (const layout::TrackItem& item : rows) {
        // Integer division by kFrameBytes gives whole frames, so any remainder of trackByteLength
        // is dropped. Title and artist are cut to kMaxShortText as UTF-8.
        disc::SessionTrack track{static_cast<std::int32_t>(burn::trackByteLength(item, exactLengths) / disc::kFrameBytes),
                                 base::cutUtf8(item.title, app::kMaxShortText),
                                 base::cutUtf8(item.artist, app::kMaxShortText)};
        // Only rows from a cue sheet carry a pregap, an ISRC and a songwriter; other tracks keep
        // the SessionTrack defaults.
        if (item.cue) {
            track.pregap = item.cue->pregap;
            track.isrc = disc::parseIsrc(item.cue->isrc);
            track.songwriter = base::cutUtf8(item.cue->songwriter, app::kMaxShortText);
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void printTrackTable(const disc::Toc& toc)
{
    std::printf("Tracks (positions from track 1 index 1, disc time 00:02:00):\n");
    std::printf("  #   start     end       length      start LBA    end LBA  length\n");
    for (const auto& e : toc.entries()) {
        // Length is end minus start in MSF; its lba() gives the same span as a frame count.
        const disc::Msf length = e.end - e.start;
        std::printf("  %-2d  %s  %s  %s  %9d  %9d  %6d\n", e.trackNumber, e.start.text().c_str(),
                    e.end.text().c_str(), length.text().c_str(), static_cast<int>(e.start.lba()),
                    static_cast<int>(e.end.lba()), static_cast<int>(length.lba()));
    }
    std::printf("  total length %s (%d frames)\n", toc.length().text().c_str(), static_cast<int>(toc.length().lba()));
}

void printHexLines(std::span<const std::uint8_t> bytes, std::size_t perLine)
{
    // Each printed line holds perLine bytes. For a cue sheet a line is one entry, and for a
    // CD-TEXT pack the whole pack.
    for (std::size_t at = 0; at + perLine <= bytes.size(); at += perLine) {
        for (std::size_t i = 0; i < perLine; ++i)
            std::printf(i == 0 ? "%02X" : " %02X", bytes[at + i]);
        std::printf("\n");
    }
}

void printCueSheet(std::span<const std::uint8_t> sheet, const char* kind)
{
    // The entry count is the byte size divided by kCueEntryBytes.
    std::printf("\nCue sheet (%s, %zu entries, %zu bytes):\n", kind, sheet.size() / encode::kCueEntryBytes,
                sheet.size());
    printHexLines(sheet, encode::kCueEntryBytes);
}

std::vector<std::uint8_t> rawCueSheet(const std::vector<layout::TrackItem>& rows,
                                      const std::vector<disc::SessionTrack>& tracks,
                                      const std::optional<disc::Catalog>& catalog)
{
    std::vector<encode::RawCueTrack> raw;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const disc::SessionTrack& t = tracks[i];
        // rows and tracks are parallel: sessionTracks made one track per row in order, so index i
        // names the same track in both.
        const bool cue = rows[i].cue.has_value();
        // Rows without cue data get kPregapFrames in the second field and cue rows get 0 there; a
        // cue row's own pregap is passed in the next field.
        raw.push_back({t.frames, cue ? 0 : disc::kPregapFrames, t.pregap, t.isrc});
    }
    const encode::RawCueSheet sheet = encode::buildRawCueSheet(raw, catalog);
    return {sheet.entries().begin(), sheet.entries().end()};
}

// The catalog comes from the first row with cue data, even when later rows come from another cue
// sheet. With no cue row there is no catalog.
std::optional<disc::Catalog> catalogOf(const std::vector<layout::TrackItem>& rows)
{
    for (const layout::TrackItem& row : rows)
        if (row.cue)
            return disc::parseCatalog(row.cue->catalog);
    return std::nullopt;
}

// A dry run of the disc preparation: what a burn of these files would send
// to the recorder, as the session-at-once writer (or, with --raw, the raw
// writer) would build it.
int runToc(TocOptions options, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    // The raw writer carries no CD-TEXT, so the conflict is settled by dropping the flag with a
    // warning instead of failing.
    if (options.cdText && options.raw) {
        std::fprintf(stderr, "sonatrix-cli toc: the raw writer writes no CD-TEXT; --cd-text is ignored\n");
        options.cdText = false;
    }

    // Playlists among the arguments stand for their entries, cue sheets for
    // their albums' tracks.
    std::vector<layout::TrackItem> rows;
    // layoutRows has already printed each file that cannot be a track, so a false return here only
    // sets status 1.
    if (!layoutRows(options.files, texts, application->settings().mp3DecoderWatchDog, rows))
        return kExitFailed;
    const app::Settings& settings = application->settings();
    // Either the flag or a non-zero ExactLength setting turns on exact lengths.
    const bool exactLengths = options.exactLengths || settings.exactLength != 0;
    const std::vector<disc::SessionTrack> tracks = sessionTracks(rows, exactLengths);
    // The album title and artist only matter for CD-TEXT, so the defaults from the cue sheet and
    // then the settings are filled in only then. A value given on the command line always wins.
    if (options.cdText) {
        if (!options.albumTitle)
            options.albumTitle = cueAlbumTitle(rows, settings.albumTitle);
        if (!options.albumArtist)
            options.albumArtist = cueAlbumPerformer(rows, settings.albumArtist);
    }
    // More tracks than kMaxJobTracks fail with the burn's own message, before any output is
    // printed.
    if (tracks.size() > burn::kMaxJobTracks) {
        std::fprintf(stderr, "%s\n", texts.text(burn::kTextTooManyTracks).c_str());
        return kExitFailed;
    }

    disc::SessionDisc discInfo;
    // Without --cd-text these stay empty unless the options were given.
    discInfo.title = base::cutUtf8(options.albumTitle.value_or(""), app::kMaxShortText);
    discInfo.performer = base::cutUtf8(options.albumArtist.value_or(""), app::kMaxShortText);
    discInfo.catalog = catalogOf(rows);
    for (const layout::TrackItem& row : rows)
        if (row.cue) {
            // The album songwriter is taken from the first cue row only.
            discInfo.songwriter = base::cutUtf8(row.cue->albumSongwriter, app::kMaxShortText);
            break;
        }
    const disc::Toc toc = disc::buildSessionToc(tracks, discInfo, options.cdText);
    std::optional<encode::CdTextPackBuilder> cdText;
    if (options.cdText) {
        cdText.emplace(toc);
        // A non-zero result from encode is reported as CD-TEXT too long, and nothing is printed to
        // stdout.
        if (cdText->encode() != 0) {
            std::fprintf(stderr, "%s\n", texts.text(encode::kTextCdTextTooLong).c_str());
            return kExitFailed;
        }
    }

    printTrackTable(toc);
    if (options.raw)
        printCueSheet(rawCueSheet(rows, tracks, discInfo.catalog), "raw writer, 2-second pre-gaps");
    else
        printCueSheet(encode::buildCueSheet(toc, options.cdText), "session-at-once");

    if (cdText) {
        std::printf("\nCD-TEXT (%zu packs, %zu blocks of 96 bytes in the cycle):\n", cdText->packs().size(),
                    cdText->blockCount());
        // Each pack is printed on a line of its own.
        for (const auto& pack : cdText->packs())
            printHexLines(pack, pack.size());
    }
    return kExitDone;
}

} // namespace

Command defineToc(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand(
        "toc", "show the disc layout, cue sheet and CD-TEXT a burn of the files would send");
    command.footer("PLAYLIST is an .m3u, .m3u8 or .pls file: its entries, in order; a .cue sheet its album's tracks.\n"
                   "Exit status: 0 shown, 1 a file cannot be a track, 2 wrong command line.");
    // Shared so that the parse fills the same options the run closure later reads.
    auto options = std::make_shared<TocOptions>();
    command.add_flag("--cd-text", options->cdText, "add the CD-TEXT packs");
    command.add_option("--album-title", options->albumTitle, "the disc title (default: the setting AlbumTitle)")
        ->type_name("T");
    command.add_option("--album-artist", options->albumArtist, "the disc performer (default: the setting AlbumArtist)")
        ->type_name("A");
    command.add_flag("--raw", options->raw, "as the raw writer sends it (no CD-TEXT)");
    command.add_flag("--exact-lengths", options->exactLengths,
                     "gapless: each track is its audio rounded up to whole frames (setting ExactLength)");
    addFiles(command, options->files, "audio files and playlists");
    return {&command, [options](const StartOptions& start) { return runToc(*options, start); }};
}

} // namespace cli
