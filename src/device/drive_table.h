#pragma once
#include <string_view>

namespace device {

// What the built-in recorder table says about a model.
enum class DriveClass {
    SessionAtOnceCdText, // session-at-once writing, CD-TEXT capable
    SessionAtOnce,       // session-at-once writing, no CD-TEXT
    Raw,                 // raw writing with generated sub-channel
    NotListed,
};

// Looks up an INQUIRY product identification. Trailing white space is not
// significant; everything else (case, inner blanks) must match exactly. The
// CD-TEXT list is searched first, then the session-at-once list, then the
// raw list: the first list that holds the model decides.
DriveClass lookupDrive(std::string_view productIdentification);

} // namespace device
