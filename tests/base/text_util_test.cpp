#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_util.h"

namespace {

// The words of a cue sheet's line, as both cue readers take them.
TEST(QuotedWords, SplitAtBlanksAndTabsWithQuotedWordsWhole)
{
    const struct {
        std::string line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"TRACK 01 AUDIO", {"TRACK", "01", "AUDIO"}},
        {"\tINDEX  01\t00:00:00 ", {"INDEX", "01", "00:00:00"}},
        {"FILE \"my album.flac\" WAVE", {"FILE", "my album.flac", "WAVE"}},
        {"TITLE \"\"", {"TITLE", ""}},
        {"TITLE \"open to the end", {"TITLE", "open to the end"}},
        {"TITLE a\"b", {"TITLE", "a\"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::quotedWords(c.line), c.words) << c.line;
}

} // namespace
