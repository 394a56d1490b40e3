#pragma once
#include <string>

#include "vdrive/disc_layout.h"

namespace vdrive {

// The .cue text of a disc written by the drive: one BINARY file holding the
// program area from LBA 0, TRACK nn AUDIO with INDEX 00 where the track has a
// pre-gap inside the file and INDEX 01, the CD-TEXT titles and performers,
// and CDTEXTFILE when the packs were kept (cdtName not empty).
std::string cueText(const DiscLayout& layout, const std::string& binName, const std::string& cdtName);

} // namespace vdrive
