#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_start.h"
#include "app/language_files.h"
#include "app/settings.h"
#include "base/text_util.h"
#include "cli/commands.h"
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

void printUsage()
{
    std::fprintf(stderr,
                 "Usage: sonatrix-cli toc [--cd-text] [--album-title T] [--album-artist A] [--raw] FILE...\n");
}

bool parseOptions(const Args& args, TocOptions& options)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--cd-text") {
            options.cdText = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--album-title" || arg == "--album-artist") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "sonatrix-cli toc: %s needs a value\n", arg.c_str());
                return false;
            }
            (arg == "--album-title" ? options.albumTitle : options.albumArtist) = args[++i];
        } else if (arg == "--") {
            options.files.insert(options.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "sonatrix-cli toc: unknown option %s\n", arg.c_str());
            return false;
        } else {
            options.files.push_back(arg);
        }
    }
    return !options.files.empty();
}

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

} // namespace

// A dry run of the disc preparation: what a burn of these files would send
// to the recorder, as the session-at-once writer (or, with --raw, the raw
// writer) would build it.
int runToc(const Args& args)
{
    TocOptions options;
    if (!parseOptions(args, options)) {
        printUsage();
        return 2;
    }
    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return 1;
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

    std::vector<disc::SessionTrack> tracks;
    if (!inspectTracks(options.files, texts, application->settings().mp3DecoderWatchDog, tracks))
        return 1;

    const disc::Toc toc =
        disc::buildSessionToc(tracks, base::cutUtf8(options.albumTitle.value_or(""), app::kMaxShortText),
                              base::cutUtf8(options.albumArtist.value_or(""), app::kMaxShortText), options.cdText);
    std::optional<encode::CdTextPackBuilder> cdText;
    if (options.cdText) {
        cdText.emplace(toc);
        if (cdText->encode() != 0) {
            std::fprintf(stderr, "%s\n", texts.text(encode::kTextCdTextTooLong).c_str());
            return 1;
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
    return 0;
}

} // namespace cli
