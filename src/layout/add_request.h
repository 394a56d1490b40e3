#pragma once
#include <string>

namespace layout {

// Where an add request comes from. Pending requests of one origin can be
// discarded without touching the others: a new folder listing drops the
// search list's pending adds, never files the user added otherwise.
enum class AddOrigin { Files, LayoutFile, Search, Extraction };

// One file waiting to be added to the layout.
struct AddRequest {
    std::string path;
    std::string artist;  // empty unless the request comes from an extraction
    std::string album;   // likewise
    bool checked = true; // insert the row checked
    AddOrigin origin = AddOrigin::Files;
};

} // namespace layout
