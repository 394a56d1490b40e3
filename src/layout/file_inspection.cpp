#include "layout/file_inspection.h"

#include <cctype>

#include "layout/mp3_track.h"
#include "layout/wave_track.h"
#include "layout/layout_messages.h"

namespace layout {

namespace {

std::string_view fileName(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
    if (name.rfind('.') == 0)
        return InspectionResult::skipped(); // ".hidden": nothing but an extension

    const std::string ext = upperExtension(request.path);
    if (ext == "WAV")
        return inspectWaveTrack(request, texts);
    if (ext == "MP3")
        return inspectMp3Track(request, texts, mp3Watchdog);
    return InspectionResult::failed(texts.format(kTextUnsupportedFormat, request.path.c_str()));
}

} // namespace layout
