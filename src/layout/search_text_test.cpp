/*
 * Decides whether an MP3 file matches the search text by comparing case-folded UTF-8. CaseFolder
 * wraps one ICU case map, opened when the folder is built and closed by its deleter.
 * SearchTextTest folds the search text once, when it is built. It then folds each field on every
 * test and looks for a plain substring in the fields its scope names.
 */
#include "layout/search_text_test.h"

#include <unicode/ucasemap.h>

#include "base/text_util.h"

namespace layout {

void CaseFolder::Closer::operator()(UCaseMap* map) const
{
    ucasemap_close(map);
}

CaseFolder::CaseFolder()
{
    UErrorCode status = U_ZERO_ERROR;
    map_.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    // When the map cannot be opened, map_ stays empty and fold() lowers ASCII letters only.
    if (U_FAILURE(status))
        map_.reset();
}

CaseFolder::~CaseFolder() = default;

std::string CaseFolder::fold(std::string_view text) const
{
    if (!map_ || text.empty())
        return base::toLowerAscii(text);
    const auto length = static_cast<std::int32_t>(text.size());
    // Folding seldom makes UTF-8 text longer; when it does, the first call
    // says by how much.
    std::string out(text.size() + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t needed = ucasemap_utf8FoldCase(map_.get(), out.data(), static_cast<std::int32_t>(out.size()),
                                                text.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(needed), '\0');
        status = U_ZERO_ERROR;
        needed = ucasemap_utf8FoldCase(map_.get(), out.data(), needed, text.data(), length, &status);
    }
    if (U_FAILURE(status))
        return base::toLowerAscii(text);
    // needed is the folded length in bytes, so the resize drops the unused tail of the buffer.
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

// folder_ is declared before text_, so it is already built when it folds the search text here.
SearchTextTest::SearchTextTest(std::string_view text, SearchScope scope) : text_(folder_.fold(text)), scope_(scope) {}

bool SearchTextTest::contains(std::string_view haystack) const
{
    return folder_.fold(haystack).find(text_) != std::string::npos;
}

bool SearchTextTest::matches(std::string_view path, const audio::Mp3Tags& tags) const
{
    if (text_.empty())
        return true;
    switch (scope_) {
    case SearchScope::All:
        return contains(path) || contains(tags.title) || contains(tags.artist) || contains(tags.album);
    case SearchScope::Title:
        return contains(tags.title);
    case SearchScope::Artist:
        return contains(tags.artist);
    }
    return false;
}

} // namespace layout
