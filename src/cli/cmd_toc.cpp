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
    std::optional<std::string> albumTitle;
    std::optional<std::string> albumArtist;
    std::vector<std::string> files;
};

// Inspects the files as adding them to the CD layout does; false (with the
// error texts printed) when any of them cannot become a track.
bool inspectTracks(const std::vector<std::string>& files, const base::TextLookup& texts, long mp3Watchdog,
                   std::vector<disc::SessionTrack>& tracks)
{
    bool ok = true;
    for (const std::string& path : files) {
        layout::AddRequest request;
        request.path = path;
        layout::InspectionResult result = layout::inspectFile(request, texts, mp3Watchdog);
        if (result.outcome != layout::InspectionResult::Outcome::Added) {
            std::string error = result.outcome == layout::InspectionResult::Outcome::Failed
                                    ? result.error
                                    : texts.format(layout::kTextUnsupportedFormat, path.c_str());
            while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
                error.pop_back();
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            ok = false;
            continue;
        }
        const layout::TrackItem& item = result.item;
        tracks.push_back({static_cast<std::int32_t>(item.byteLength / disc::kFrameBytes),
                          base::cutUtf8(item.title, app::kMaxShortText),
                          base::cutUtf8(item.artist, app::kMaxShortText)});
    }
    return ok;
}

void printTrackTable(const disc::Toc& toc)
{
    std::printf("Tracks (positions from track 1 index 1, disc time 00:02:00):\n");
    std::printf("  #   start     end       length      start LBA    end LBA  length\n");
    for (const auto& e : toc.entries()) {
        const disc::Msf length = e.end - e.start;
        std::printf("  %-2d  %s  %s  %s  %9d  %9d  %6d\n", e.trackNumber, e.start.text().c_str(),
                    e.end.text().c_str(), length.text().c_str(), static_cast<int>(e.start.lba()),
                    static_cast<int>(e.end.lba()), static_cast<int>(length.lba()));
    }
    std::printf("  total length %s (%d frames)\n", toc.length().text().c_str(), static_cast<int>(toc.length().lba()));
}

void printHexLines(std::span<const std::uint8_t> bytes, std::size_t perLine)
{
    for (std::size_t at = 0; at + perLine <= bytes.size(); at += perLine) {
        for (std::size_t i = 0; i < perLine; ++i)
            std::printf(i == 0 ? "%02X" : " %02X", bytes[at + i]);
        std::printf("\n");
    }
}

void printCueSheet(std::span<const std::uint8_t> sheet, const char* kind)
{
    std::printf("\nCue sheet (%s, %zu entries, %zu bytes):\n", kind, sheet.size() / encode::kCueEntryBytes,
                sheet.size());
    printHexLines(sheet, encode::kCueEntryBytes);
}

std::vector<std::uint8_t> rawCueSheet(const std::vector<disc::SessionTrack>& tracks)
{
    std::vector<encode::RawCueTrack> raw;
    for (const auto& t : tracks)
        raw.push_back({t.frames, disc::kPregapFrames});
    const encode::RawCueSheet sheet = encode::buildRawCueSheet(raw);
    return {sheet.entries().begin(), sheet.entries().end()};
}

// A dry run of the disc preparation: what a burn of these files would send
// to the recorder, as the session-at-once writer (or, with --raw, the raw
// writer) would build it.
int runToc(TocOptions options)
{
    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    if (options.cdText && (!options.albumTitle || !options.albumArtist)) {
        const app::Settings& settings = application->settings();
        if (!options.albumTitle)
            options.albumTitle = settings.albumTitle;
        if (!options.albumArtist)
            options.albumArtist = settings.albumArtist;
    }
    if (options.cdText && options.raw) {
        std::fprintf(stderr, "sonatrix-cli toc: the raw writer writes no CD-TEXT; --cd-text is ignored\n");
        options.cdText = false;
    }

    // Playlists among the arguments stand for their entries.
    std::vector<std::string> files;
    if (!expandPlaylists(options.files, texts, files))
        return kExitFailed;
    std::vector<disc::SessionTrack> tracks;
    if (!inspectTracks(files, texts, application->settings().mp3DecoderWatchDog, tracks))
        return kExitFailed;
    if (tracks.size() > burn::kMaxJobTracks) {
        std::fprintf(stderr, "%s\n", texts.text(burn::kTextTooManyTracks).c_str());
        return kExitFailed;
    }

    const disc::Toc toc =
        disc::buildSessionToc(tracks, base::cutUtf8(options.albumTitle.value_or(""), app::kMaxShortText),
                              base::cutUtf8(options.albumArtist.value_or(""), app::kMaxShortText), options.cdText);
    std::optional<encode::CdTextPackBuilder> cdText;
    if (options.cdText) {
        cdText.emplace(toc);
        if (cdText->encode() != 0) {
            std::fprintf(stderr, "%s\n", texts.text(encode::kTextCdTextTooLong).c_str());
            return kExitFailed;
        }
    }

    printTrackTable(toc);
    if (options.raw)
        printCueSheet(rawCueSheet(tracks), "raw writer, 2-second pre-gaps");
    else
        printCueSheet(encode::buildCueSheet(toc, options.cdText), "session-at-once");

    if (cdText) {
        std::printf("\nCD-TEXT (%zu packs, %zu blocks of 96 bytes in the cycle):\n", cdText->packs().size(),
                    cdText->blockCount());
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
    command.footer("PLAYLIST is an .m3u, .m3u8 or .pls file: its entries, in order.\n"
                   "Exit status: 0 shown, 1 a file cannot be a track, 2 wrong command line.");
    auto options = std::make_shared<TocOptions>();
    command.add_flag("--cd-text", options->cdText, "add the CD-TEXT packs");
    command.add_option("--album-title", options->albumTitle, "the disc title (default: the setting AlbumTitle)")
        ->type_name("T");
    command.add_option("--album-artist", options->albumArtist, "the disc performer (default: the setting AlbumArtist)")
        ->type_name("A");
    command.add_flag("--raw", options->raw, "as the raw writer sends it (no CD-TEXT)");
    addFiles(command, options->files, "audio files and playlists");
    return {&command, [options] { return runToc(*options); }};
}

} // namespace cli
