#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "audio/mp3_tags.h"
#include "layout/search_request.h"

struct UCaseMap;

namespace layout {

// Unicode case folding of UTF-8 text ("Ä" and "ä", "Σ" and "σ" compare
// alike); text that is not well-formed UTF-8 is folded in its ASCII letters only.
class CaseFolder {
public:
    CaseFolder();
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    std::string fold(std::string_view text) const;

private:
    struct Closer {
        void operator()(UCaseMap* map) const;
    };
    std::unique_ptr<UCaseMap, Closer> map_;
};

// The search's text test of one candidate: an empty text matches every file;
// otherwise the text is looked for without regard to case in the path, the
// title, the artist or the album ("All"), or in the title or the artist alone.
class SearchTextTest {
public:
    SearchTextTest(std::string_view text, SearchScope scope);

    bool matches(std::string_view path, const audio::Mp3Tags& tags) const;

private:
    bool contains(std::string_view haystack) const;

    CaseFolder folder_;
    std::string text_;
    SearchScope scope_;
};

} // namespace layout
