#pragma once
#include <string>
#include <vector>

#include "base/text_lookup.h"

namespace layout {

// A file dialog's filter, "Label (*.a *.b)", from a message and its
// patterns: a message that ends in its own "(...)" keeps it, with ";" turned
// into blanks.
std::string fileFilter(const std::string& message, const std::string& patterns);

// The filters of Edit ▸ Add Files..., joined by ";;": every file the layout
// takes first (message 315 names only WAVE and MP3, so its label gets every
// extension), then MP3 (316), WAVE (317) and the sound files (3040).
std::string addFilesFilter(const base::TextLookup& texts);

// "SourcePath" after files were chosen: the folder of the last one; empty
// when none was chosen.
std::string sourceFolderAfter(const std::vector<std::string>& chosen);

} // namespace layout
