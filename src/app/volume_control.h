#pragma once
#include <string>
#include <string_view>
#include <vector>

// Action ▸ Volume Control starts the desktop's mixer. The candidates come in
// the order they are tried: the running desktop's own sound settings first,
// then the stand-alone mixers.
namespace app {

struct MixerProgram {
    std::string program;
    std::vector<std::string> arguments;
};

// desktop: the value of XDG_CURRENT_DESKTOP ("GNOME", "KDE", "ubuntu:GNOME", ...).
std::vector<MixerProgram> mixerCandidates(std::string_view desktop);

} // namespace app
