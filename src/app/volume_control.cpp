/*
 * Lists mixer programs to try, matching desktop names as case-insensitive substrings of
 * XDG_CURRENT_DESKTOP, so "ubuntu:GNOME" counts as GNOME.
 */
#include "app/volume_control.h"

#include "base/text_util.h"

namespace app {

namespace {

bool names(std::string_view desktop, std::string_view name)
{
    return base::toLowerAscii(desktop).find(base::toLowerAscii(name)) != std::string::npos;
}

} // namespace

std::vector<MixerProgram> mixerCandidates(std::string_view desktop)
{
    std::vector<MixerProgram> candidates;
    if (names(desktop, "KDE"))
        candidates.push_back({"systemsettings", {"kcm_pulseaudio"}});
    if (names(desktop, "GNOME") || names(desktop, "Unity") || names(desktop, "Budgie"))
        candidates.push_back({"gnome-control-center", {"sound"}});
    if (names(desktop, "MATE"))
        candidates.push_back({"mate-volume-control", {}});
    // The two stand-alone mixers are always appended, so even an empty desktop value yields two
    // candidates.
    candidates.push_back({"pavucontrol", {}});
    candidates.push_back({"pavucontrol-qt", {}});
    return candidates;
}

} // namespace app
