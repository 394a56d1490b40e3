#pragma once
#include <string>

namespace layout {

// Where the search text is looked for: the "All", "Title" and "Artist"
// choices of the search pane.
enum class SearchScope {
    All,    // the path, the title, the artist and the album
    Title,  // the tag title
    Artist, // the tag artist
};

// What one folder search looks for.
struct SearchRequest {
    std::string folder; // searched with all its subfolders
    std::string text;   // empty: every MP3 file matches
    SearchScope scope = SearchScope::All;
};

} // namespace layout
