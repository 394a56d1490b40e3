/*
 * Implements layout save. defineLayout registers a parent layout command that needs exactly one
 * sub-command, and its save sub-command, whose output name must pass kPlaylistName before anything
 * runs. runSave starts the application and expands the file arguments into track rows through
 * layoutRows. It refuses to put cue-derived tracks in anything but a .cue file, then writes either
 * a cue sheet durably or a playlist. Every failure prints one line to stderr and returns
 * kExitFailed.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_start.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/layout_arguments.h"
#include "base/durable_file.h"
#include "layout/cue_album.h"
#include "layout/file_inspection.h"
#include "layout/layout_messages.h"
#include "layout/playlist_format.h"
#include "layout/playlist_writer.h"

// sonatrix-cli layout save OUT.m3u|OUT.m3u8|OUT.pls|OUT.cue FILE...: writes
// the CD layout of the files (playlists among them stand for their entries,
// cue sheets for their albums' tracks) as the desktop program's Save does,
// every file inspected as adding it would.
namespace cli {

namespace {

struct SaveOptions {
    std::string layoutFile;
    std::vector<std::string> files;
};

// Taken by value so the trailing CR and LF can be trimmed without touching the caller's string.
// Each message then ends in exactly one newline, whatever the text carried.
void printError(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::fprintf(stderr, "%s\n", text.c_str());
}

int runSave(const SaveOptions& options, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();

    std::vector<layout::TrackItem> tracks;
    // When the rows cannot be built the command ends here, before any output file is created.
    if (!layoutRows(options.files, texts, application->settings().mp3DecoderWatchDog, tracks))
        return kExitFailed;
    // These pointers point into tracks, so tracks must not grow or be reordered after this loop or
    // they would dangle.
    std::vector<const layout::TrackItem*> items;
    for (const layout::TrackItem& track : tracks)
        items.push_back(&track);
    const bool cueSheet = layout::isCueFileName(options.layoutFile);
    // A track carrying cue data can only be saved in a cue sheet. For example, an album.cue
    // argument with out.m3u as the output is refused before anything is written.
    if (!cueSheet && std::any_of(tracks.begin(), tracks.end(), [](const auto& t) { return t.cue.has_value(); })) {
        printError(texts.text(layout::kTextCueLayoutAsPlaylist));
        return kExitFailed;
    }
    // The cue text is built with the output's absolute path. Both branches reduce to one bool, so
    // a single can't-create message covers either kind of write failure.
    const bool written = cueSheet ? base::writeFileDurably(options.layoutFile,
                                                           layout::cueSheetText(items, std::filesystem::absolute(options.layoutFile)))
                                        .ok()
                                  : layout::writePlaylist(options.layoutFile, texts, items);
    if (!written) {
        printError(texts.format(layout::kTextCantCreateFile, options.layoutFile.c_str()));
        return kExitFailed;
    }
    return kExitDone;
}

// The validator accepts by returning an empty string. CLI11 runs it while parsing, so a name like
// out.txt is rejected with its message before the application starts.
const CLI::Validator kPlaylistName(
    [](std::string& name) {
        return layout::isPlaylist(name) || layout::isCueFileName(name)
                   ? std::string()
                   : "'" + name + "' is not an .m3u, .m3u8, .pls or .cue file";
    },
    "", "playlist");

} // namespace

Command defineLayout(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("layout", "CD layouts (playlists)");
    command.require_subcommand(1);
    CLI::App& save = *command.add_subcommand("save", "save the files as a CD layout (playlist)");
    save.footer("Playlists among the files stand for their entries, cue sheets for their albums' tracks\n"
                "(a layout with those is saved as .cue only).\n"
                "Exit status: 0 saved, 1 a file cannot be added or the layout cannot be written, 2 wrong command line.");
    // Shared so the parsed output name and files outlive defineLayout and reach runSave through
    // the callback.
    auto options = std::make_shared<SaveOptions>();
    save.add_option("OUT", options->layoutFile, "the layout to write: .m3u, .m3u8 (UTF-8), .pls or .cue")
        ->required()
        ->type_name("")
        ->check(kPlaylistName);
    addFiles(save, options->files, "audio files and playlists");
    return {&command, [options](const StartOptions& start) { return runSave(*options, start); }};
}

} // namespace cli
