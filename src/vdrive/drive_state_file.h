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
    // The report of a session being written (by the process that holds the
    // session lock); empty when no session is open.
    std::filesystem::path openSessionReport;
    bool operator==(const PersistedState&) const = default;
};

// What tells one version of the state file from the next: it is replaced
// by a rename, so its inode changes with every write.
struct FileStamp {
    unsigned long long inode = 0;
    long long modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> stampOf(const std::filesystem::path& file);

std::optional<PersistedState> readStateFile(const std::filesystem::path& file);
// Written through a temporary file renamed over the old one.
bool writeStateFile(const std::filesystem::path& file, const PersistedState& state);

// "cd-r" or "image /path/x.cue": the medium a configuration starts with. A
// state written under another configured medium is not used for the medium.
std::string configuredMediumText(const MediumSpec& medium);

} // namespace vdrive
