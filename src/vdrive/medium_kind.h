#pragma once
#include <optional>
#include <string>
#include <string_view>

// The kinds of medium a virtual drive can hold, and their names in
// vdrive.ini, the state file and on the command line.
namespace vdrive {

enum class MediumKind {
    None,        // empty tray
    BlankCdR,    // a blank CD-R
    BlankCdRw,   // a blank CD-RW
    WrittenCdR,  // a CD-R written (by this drive): its image is read back
    WrittenCdRw, // a written CD-RW: readable, and blankable
    PressedDisc, // an audio disc image loaded for reading only
    SpoiledCdR,  // a CD-R whose write failed or was abandoned: neither blank nor readable
    SpoiledCdRw, // the same on a CD-RW, which BLANK makes usable again
};

// "none", "cd-r", "cd-rw", "written-cd-r", "written-cd-rw", "image",
// "spoiled-cd-r", "spoiled-cd-rw" (any case); "blank" is taken for "cd-r".
std::optional<MediumKind> parseMediumKind(std::string_view name);
std::string mediumKindName(MediumKind kind);

bool isBlankKind(MediumKind kind);
bool isRewritableKind(MediumKind kind);
// Written and pressed discs are read from an image.
bool needsImage(MediumKind kind);

} // namespace vdrive
