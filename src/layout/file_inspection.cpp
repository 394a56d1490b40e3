/*
 * Maps file extensions to the inspector that reads them. kExtensions drives both the dispatch in
 * inspectFile and the extension lists used by dialogs and folder drops, so one row makes a format
 * both offered and inspected. Matching uses the upper-cased text after the last dot of the file
 * name. A name whose only dot is its first character is skipped by inspectFile and is not counted
 * as supported.
 */
#include "layout/file_inspection.h"

#include <cctype>

#include "base/text_util.h"
#include "layout/layout_messages.h"
#include "layout/mp3_track.h"
#include "layout/sound_file_track.h"
#include "layout/wave_track.h"

namespace layout {

namespace {

enum class Inspector { Wave, Mp3, SoundFile };

struct Extension {
    std::string_view upper;
    Inspector inspector;
};

// The order of this table sets the order of the extension lists built from it.
constexpr Extension kExtensions[] = {
    {"WAV", Inspector::Wave},       {"MP3", Inspector::Mp3},        {"FLAC", Inspector::SoundFile},
    {"OGG", Inspector::SoundFile},  {"OGA", Inspector::SoundFile},  {"OPUS", Inspector::SoundFile},
    {"AIF", Inspector::SoundFile},  {"AIFF", Inspector::SoundFile}, {"AIFC", Inspector::SoundFile},
};

std::string_view fileName(std::string_view path)
{
    // Only '/' is treated as a separator, so a backslash path is taken as a single name.
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const Extension* extensionOf(std::string_view path)
{
    const std::string ext = upperExtension(path);
    for (const Extension& e : kExtensions)
        if (e.upper == ext)
            return &e;
    return nullptr;
}

// Lower-cased copies of the table's extensions; with soundFilesOnly, only the rows read by the
// sound-file inspector.
std::vector<std::string> extensions(bool soundFilesOnly)
{
    std::vector<std::string> list;
    for (const Extension& e : kExtensions)
        if (!soundFilesOnly || e.inspector == Inspector::SoundFile)
            list.push_back(base::toLowerAscii(e.upper));
    return list;
}
} // namespace

InspectionResult InspectionResult::added(TrackItem item)
{
    InspectionResult r;
    r.outcome = Outcome::Added;
    r.item = std::move(item);
    return r;
}

InspectionResult InspectionResult::failed(std::string error)
{
    InspectionResult r;
    r.outcome = Outcome::Failed;
    r.error = std::move(error);
    return r;
}

InspectionResult InspectionResult::skipped()
{
    return {};
}

std::string upperExtension(std::string_view path)
{
    std::string_view name = fileName(path);
    // A name with no dot gives an empty string, which matches no row. "a.tar.WAV" gives "WAV".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

InspectionResult inspectFile(const AddRequest& request, const base::TextLookup& texts, long mp3Watchdog)
{
    std::string_view name = fileName(request.path);
    // ".wav" is skipped here, while ".x.wav" goes on to the WAVE inspector.
    if (name.rfind('.') == 0)
        return InspectionResult::skipped(); // ".hidden": nothing but an extension

    if (const Extension* ext = extensionOf(request.path)) {
        switch (ext->inspector) {
        case Inspector::Wave:
            return inspectWaveTrack(request, texts);
        case Inspector::Mp3:
            return inspectMp3Track(request, texts, mp3Watchdog);
        case Inspector::SoundFile:
            return inspectSoundFileTrack(request, texts);
        }
    }
    // An unknown extension fails with a message naming the path, rather than being skipped like a
    // dot-only name.
    return InspectionResult::failed(texts.format(kTextUnsupportedFormat, request.path.c_str()));
}

bool isSupportedAudioFile(std::string_view path)
{
    // Uses the same dot rule as inspectFile, so the files a folder drop collects are ones
    // inspectFile does not skip.
    return fileName(path).rfind('.') != 0 && extensionOf(path) != nullptr;
}

bool isSoundFileName(std::string_view path)
{
    const Extension* ext = extensionOf(path);
    return fileName(path).rfind('.') != 0 && ext != nullptr && ext->inspector == Inspector::SoundFile;
}

std::vector<std::string> audioFileExtensions()
{
    return extensions(false);
}

std::vector<std::string> soundFileExtensions()
{
    return extensions(true);
}

} // namespace layout
