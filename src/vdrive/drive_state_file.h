#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "vdrive/drive_config.h"

// The part of a drive's state that outlives the process: which medium is in
// the tray and where its image is, whether the tray is open, and where the
// last image and session report went. Every program that opens the same
// vdrive.ini (the command line, the ASPI manager inside the desktop program)
// sees the same disc through this file.
namespace vdrive {

struct PersistedState {
    MediumKind medium = MediumKind::None;
    std::filesystem::path image;      // the .cue of a written or pressed disc
    bool trayOpen = false;
    std::filesystem::path lastImage;  // .cue of the last completed real write
    std::filesystem::path lastReport; // report of the last session
    std::string configuredMedium;     // the configuration's medium when this state was written
    bool operator==(const PersistedState&) const = default;
};

std::optional<PersistedState> readStateFile(const std::filesystem::path& file);
// Written through a temporary file renamed over the old one.
bool writeStateFile(const std::filesystem::path& file, const PersistedState& state);

std::string mediumKindName(MediumKind kind);
// "cd-r" or "image /path/x.cue": the medium a configuration starts with. A
// state written under another configured medium is not used for the medium.
std::string configuredMediumText(const MediumSpec& medium);
std::optional<MediumKind> mediumKindFromName(std::string_view name);

} // namespace vdrive
