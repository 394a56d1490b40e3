#pragma once
#include <string>

namespace layout {

// One file waiting to be added to the layout.
struct AddRequest {
    std::string path;
    std::string artist;  // empty unless the request comes from an extraction
    std::string album;   // likewise
    bool checked = true; // insert the row checked
};

} // namespace layout
