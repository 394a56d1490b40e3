#include <gtest/gtest.h>

#include "disc/cd_text_set.h"
#include "disc/latin1.h"

namespace {

using namespace disc;

std::vector<std::uint8_t> bytesOf(const CdTextEntry& e) { return {e.data().begin(), e.data().end()}; }

TEST(CdTextEntry, StringHoldsItsTerminator)
{
    auto abc = CdTextEntry::text(CdTextPackType::TITLE, 0, "ABC");
    EXPECT_EQ(abc.kind(), CdTextKind::STRING);
    EXPECT_EQ(abc.length(), 4u);
    EXPECT_EQ(bytesOf(abc), (std::vector<std::uint8_t>{'A', 'B', 'C', 0}));
    EXPECT_EQ(CdTextEntry::text(CdTextPackType::TITLE, 0, "").length(), 1u);

    const std::uint8_t genre[] = {0x00, 0x01, 'R', 'o', 'c', 'k'};
    auto binary = CdTextEntry::binary(CdTextPackType::GENRE, 0, genre);
    EXPECT_EQ(binary.kind(), CdTextKind::BINARY);
    EXPECT_EQ(binary.length(), 6u);
    EXPECT_EQ(CdTextEntry::binary(CdTextPackType::GENRE, 0, {}).length(), 0u);
}

TEST(CdTextEntry, TextIsConvertedFromUtf8ToLatin1)
{
    struct Case {
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"Caf\xC3\xA9 \xC3\x84rger", "Caf\xE9 \xC4rger"},          // U+00E9, U+00C4
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                            // U+00A0, U+00FF
        {"\xE2\x82\xAC 5", "? 5"},                                   // euro sign has no form
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},                          // two CJK characters
        {"\xF0\x9F\x8E\xB5!", "?!"},                                 // four-byte sequence
        {"bad \xE9 byte", "bad ? byte"},                             // not UTF-8
        {"cut \xC3", "cut ?"},                                       // truncated sequence
        {std::string("stop\0here", 9), "stop"},                      // zero ends the text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
        auto entry = CdTextEntry::text(CdTextPackType::PERFORMER, 0, c.utf8);
        EXPECT_EQ(entry.length(), c.latin1.size() + 1);
    }
}

TEST(CdTextSet, ReplacesSameTypeAndBlock)
{
    CdTextSet set;
    set.add(CdTextEntry::text(CdTextPackType::TITLE, 0, "First"));
    set.add(CdTextEntry::text(CdTextPackType::TITLE, 0, "Second title"));
    EXPECT_EQ(set.count(), 1u);
    EXPECT_EQ(set.get(0, 0x80)->length(), 13u);
    EXPECT_TRUE(set.blockInUse(0));
    EXPECT_FALSE(set.blockInUse(1));
    set.remove(0x80, 0);
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(set.get(0, 0x80), nullptr);
}

TEST(CdTextSet, KeepsEntriesSortedByBlockThenType)
{
    CdTextSet set;
    set.add(CdTextEntry::text(CdTextPackType::PERFORMER, 1, "p"));
    set.add(CdTextEntry::text(CdTextPackType::TITLE, 0, "t"));
    const std::uint8_t genre[] = {0, 1};
    set.add(CdTextEntry::binary(CdTextPackType::GENRE, 0, genre));
    ASSERT_EQ(set.count(), 3u);
    const auto& e = set.entries();
    EXPECT_EQ(e[0].block(), 0);
    EXPECT_EQ(e[0].packType(), 0x80);
    EXPECT_EQ(e[1].block(), 0);
    EXPECT_EQ(e[1].packType(), 0x87);
    EXPECT_EQ(e[2].block(), 1);
    EXPECT_EQ(e[2].packType(), 0x81);
}

TEST(CdTextSet, RefusesBlocksAndTypesOutsideTheFormat)
{
    CdTextSet set;
    EXPECT_EQ(set.add(CdTextEntry::text(CdTextPackType::TITLE, 8, "x")), CdTextSet::kInvalidEntry);
    EXPECT_EQ(set.add(CdTextEntry::text(CdTextPackType::TITLE, -1, "x")), CdTextSet::kInvalidEntry);
    EXPECT_EQ(set.count(), 0u);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(set.language(b), -1);
    set.setLanguage(8, 9);
    EXPECT_EQ(set.language(8), -1);
    EXPECT_EQ(cdTextPackTypeName(0x8E, false), "UPC_EAN");
    EXPECT_EQ(cdTextPackTypeName(0x8E, true), "ISRC");
    EXPECT_EQ(cdTextPackTypeName(0x90), "UNKNOWN");
}

} // namespace
