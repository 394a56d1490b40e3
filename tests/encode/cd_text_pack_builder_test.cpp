#include "encode/cd_text_pack_builder.h"

#include <gtest/gtest.h>

#include "crc_check.h"
#include "disc/session_toc.h"

namespace {

using namespace disc;
using encode::CdTextPack;
using encode::CdTextPackBuilder;
using Bytes = std::vector<std::uint8_t>;

Toc tocWithTracks(int count)
{
    Toc toc;
    for (int i = 0; i < count; ++i) {
        Track t;
        t.setLength(Msf(750));
        toc.append(t);
    }
    toc.setCdTextLanguage(0, 9);
    return toc;
}

Bytes head(const CdTextPack& pack) { return Bytes(pack.begin(), pack.begin() + 16); }

Bytes packBytes(std::initializer_list<int> header, std::string_view text)
{
    Bytes b;
    for (int v : header)
        b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), text.begin(), text.end());
    b.resize(16, 0);
    return b;
}

TEST(CdTextPackBuilder, TextOfConsecutiveEntriesRunsOnInAPack)
{
    Toc toc = tocWithTracks(1);
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, "AB"));
    toc.addCdTextItem(1, CdTextEntry::text(CdTextPackType::TITLE, 0, "C"));
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    ASSERT_EQ(builder.packs().size(), 4u); // one TITLE pack and 3 SIZE_INFO packs
    EXPECT_EQ(head(builder.packs()[0]), packBytes({0x80, 0, 0, 0x00}, std::string_view("AB\0C\0", 5)));
}

TEST(CdTextPackBuilder, LongTextContinuesWithCharacterPositions)
{
    Toc toc = tocWithTracks(1);
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, "ABCDEFGHIJKLMNOPQRST"));
    toc.addCdTextItem(1, CdTextEntry::text(CdTextPackType::TITLE, 0, "XYZab"));
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    const auto& packs = builder.packs();
    ASSERT_EQ(packs.size(), 6u);
    EXPECT_EQ(head(packs[0]), packBytes({0x80, 0, 0, 0x00}, "ABCDEFGHIJKL"));
    EXPECT_EQ(head(packs[1]), packBytes({0x80, 0, 1, 0x0C}, std::string_view("MNOPQRST\0XYZ", 12)));
    EXPECT_EQ(head(packs[2]), packBytes({0x80, 1, 2, 0x03}, std::string_view("ab\0", 3)));
}

TEST(CdTextPackBuilder, CharacterPositionStopsAtFifteen)
{
    Toc toc = tocWithTracks(0);
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::MESSAGE, 0, std::string(40, 'm')));
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    ASSERT_EQ(builder.packs().size(), 4u + 3u);
    EXPECT_EQ(builder.packs()[1][3], 0x0C);
    EXPECT_EQ(builder.packs()[2][3], 0x0F);
    EXPECT_EQ(builder.packs()[3][3], 0x0F);
}

TEST(CdTextPackBuilder, EveryPackCarriesTheInvertedCrc)
{
    Toc toc = buildSessionToc(std::vector<SessionTrack>{{750, "One", "Alice"}, {750, "Two", "Bob"}}, "Album",
                              "Artist", true);
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    for (const auto& pack : builder.packs()) {
        const auto crc = static_cast<std::uint16_t>(~bitwiseCrc16(std::span(pack).first(16)));
        EXPECT_EQ(pack[16], crc >> 8);
        EXPECT_EQ(pack[17], crc & 0xFF);
    }
}

TEST(CdTextPackBuilder, PreparedContentGivesTitlesPerformersAndSizeInfo)
{
    Toc toc = buildSessionToc(std::vector<SessionTrack>{{750, "One", "Alice"}, {750, "Two", "Bob"}}, "Album",
                              "Artist", true);
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    const auto& packs = builder.packs();
    // "Album\0One\0Two\0" is 14 bytes: 2 TITLE packs; "Artist\0Alice\0Bob\0" is 17: 2 PERFORMER packs.
    ASSERT_EQ(packs.size(), 7u);
    const int types[] = {0x80, 0x80, 0x81, 0x81, 0x8F, 0x8F, 0x8F};
    const int tracks[] = {0, 2, 0, 1, 0, 1, 2};
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i][0], types[i]) << i;
        EXPECT_EQ(packs[i][1], tracks[i]) << i;
        EXPECT_EQ(packs[i][2], i) << "sequence numbers run through the block";
        EXPECT_EQ(packs[i][3] >> 4, 0) << "block 0";
    }
    EXPECT_EQ(head(packs[1]), packBytes({0x80, 2, 1, 0x02}, std::string_view("o\0", 2)));

    std::array<std::uint8_t, 36> expected{};
    expected[0] = 0;  // ISO 8859-1
    expected[1] = 1;  // first track
    expected[2] = 2;  // last track
    expected[4] = 2;  // TITLE packs
    expected[5] = 2;  // PERFORMER packs
    expected[19] = 3; // SIZE_INFO packs
    expected[20] = 6; // last sequence number of block 0
    expected[28] = 9; // English
    EXPECT_EQ(builder.sizeInfo(0), expected);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(std::equal(packs[4 + k].begin() + 4, packs[4 + k].begin() + 16, expected.begin() + 12 * k)) << k;
}

TEST(CdTextPackBuilder, BlockCycleHoldsWholeRepetitions)
{
    // Each disc-level type below gives one pack; with the 3 SIZE_INFO packs
    // the lists have 6, 7 and 8 packs.
    const CdTextPackType types[] = {CdTextPackType::TITLE, CdTextPackType::PERFORMER, CdTextPackType::SONGWRITER,
                                    CdTextPackType::COMPOSER, CdTextPackType::ARRANGER};
    struct Case {
        int textPacks;
        std::size_t blocks;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{4, 7}, Case{5, 2}}) {
        Toc toc = tocWithTracks(1);
        for (int i = 0; i < c.textPacks; ++i)
            toc.addCdTextItem(0, CdTextEntry::text(types[i], 0, "x"));
        CdTextPackBuilder builder(toc);
        ASSERT_EQ(builder.encode(), 0);
        const std::size_t count = builder.packs().size();
        ASSERT_EQ(count, static_cast<std::size_t>(c.textPacks + 3));
        ASSERT_EQ(builder.blockCount(), c.blocks) << count << " packs";
        const Bytes bytes = builder.blockBytes();
        ASSERT_EQ(bytes.size(), c.blocks * 96);
        for (std::size_t i = 0; i < c.blocks; ++i) {
            const auto& block = builder.blocks()[i];
            const auto rw = block.packedRw();
            EXPECT_TRUE(std::equal(block.data().begin(), block.data().end(), bytes.begin() + 96 * i));
            for (std::size_t k = 0; k < 4; ++k) {
                const CdTextPack& pack = builder.packs()[(4 * i + k) % count];
                EXPECT_TRUE(std::equal(pack.begin(), pack.end(), rw.begin() + 18 * k)) << i << "/" << k;
            }
            for (auto b : block.data())
                EXPECT_EQ(b & 0xC0, 0) << "P and Q stay clear";
        }
    }
}

TEST(CdTextPackBuilder, BlockOfOnePackStillGetsItsSizeInfo)
{
    Toc toc = tocWithTracks(1);
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, "AB"));
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    ASSERT_EQ(builder.packs().size(), 4u);
    EXPECT_EQ(builder.sizeInfo(0)[20], 3);
    EXPECT_EQ(builder.sizeInfo(0)[28], 9);
    EXPECT_EQ(builder.packs()[3][2], 3);
}

TEST(CdTextPackBuilder, NothingWithoutALanguageOrText)
{
    Toc toc;
    Track t;
    t.setLength(Msf(750));
    t.addCdTextItem(CdTextEntry::text(CdTextPackType::TITLE, 0, "Song"));
    toc.append(t);
    CdTextPackBuilder noLanguage(toc);
    EXPECT_EQ(noLanguage.encode(), 0);
    EXPECT_TRUE(noLanguage.packs().empty());
    EXPECT_EQ(noLanguage.blockCount(), 0u);

    Toc empty = tocWithTracks(2);
    CdTextPackBuilder noText(empty);
    EXPECT_EQ(noText.encode(), 0);
    EXPECT_TRUE(noText.packs().empty());
}

TEST(CdTextPackBuilder, TwoBlocksEachWithTheirOwnSequenceAndSizeInfo)
{
    Toc toc = tocWithTracks(1);
    toc.setCdTextLanguage(1, 0x08);
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, "English"));
    toc.addCdTextItem(1, CdTextEntry::text(CdTextPackType::TITLE, 0, "Song"));
    toc.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 1, "Deutsch"));
    toc.addCdTextItem(1, CdTextEntry::text(CdTextPackType::PERFORMER, 1, "Band"));
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    const auto& packs = builder.packs();
    // Block 0: 2 TITLE + 3 SIZE_INFO; block 1: 1 TITLE + 1 PERFORMER (disc has none, track 1 "Band") + 3.
    ASSERT_EQ(packs.size(), 10u);
    const int blocks[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const int sequences[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i][3] >> 4, blocks[i]) << i;
        EXPECT_EQ(packs[i][2], sequences[i]) << i;
    }
    EXPECT_EQ(packs[6][0], 0x81);
    EXPECT_EQ(packs[6][1], 1);
    for (int b : {0, 1}) {
        const auto& table = builder.sizeInfo(b);
        EXPECT_EQ(table[20], 4);
        EXPECT_EQ(table[21], 4);
        EXPECT_EQ(table[28], 9);
        EXPECT_EQ(table[29], 8);
        EXPECT_EQ(table[22], 0);
    }
    EXPECT_EQ(builder.sizeInfo(0)[4], 2);
    EXPECT_EQ(builder.sizeInfo(1)[4], 1);
    EXPECT_EQ(builder.sizeInfo(1)[5], 1);
}

TEST(CdTextPackBuilder, IsrcAndBinaryTypes)
{
    Toc toc = tocWithTracks(2);
    toc.addCdTextItem(2, CdTextEntry::text(CdTextPackType::ISRC, 0, "USABC9912345"));
    const std::uint8_t genre[14] = {0x00, 0x1C, 'J', 'a', 'z', 'z', ' ', 'f', 'u', 's', 'i', 'o', 'n', 0};
    toc.addCdTextItem(0, CdTextEntry::binary(CdTextPackType::GENRE, 0, genre));
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    const auto& packs = builder.packs();
    ASSERT_EQ(packs.size(), 2u + 2u + 3u);
    EXPECT_EQ(head(packs[0]), packBytes({0x87, 0, 0, 0x00}, std::string_view("\x00\x1CJazz fusio", 12)));
    EXPECT_EQ(head(packs[1]), packBytes({0x87, 0, 1, 0x0A}, std::string_view("n\0", 2)));
    // An empty disc string comes first; track 1 has no ISRC and gets nothing.
    EXPECT_EQ(head(packs[2]), packBytes({0x8E, 0, 2, 0x00}, std::string_view("\0USABC991234", 12)));
    EXPECT_EQ(head(packs[3]), packBytes({0x8E, 2, 3, 0x0B}, std::string_view("5\0", 2)));
}

TEST(CdTextPackBuilder, TextIsIso88591InThePacks)
{
    Toc toc = buildSessionToc(std::vector<SessionTrack>{{750, "Caf\xC3\xA9 \xE2\x82\xAC", "X"}}, "", "", true);
    CdTextPackBuilder builder(toc);
    ASSERT_EQ(builder.encode(), 0);
    EXPECT_EQ(head(builder.packs()[0]), packBytes({0x80, 0, 0, 0x00}, std::string_view("\0Caf\xE9 ?\0", 8)));
}

TEST(CdTextPackBuilder, RefusesMoreThan256PacksInABlock)
{
    // 253 text packs fill a block with its 3 SIZE_INFO packs to sequence number 255.
    Toc fits = tocWithTracks(1);
    fits.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, std::string(253 * 12 - 1, 't')));
    CdTextPackBuilder full(fits);
    ASSERT_EQ(full.encode(), 0);
    EXPECT_EQ(full.packs().size(), 256u);
    EXPECT_EQ(full.packs().back()[2], 255);
    EXPECT_EQ(full.sizeInfo(0)[20], 255);

    Toc tooLong = tocWithTracks(1);
    tooLong.addCdTextItem(0, CdTextEntry::text(CdTextPackType::TITLE, 0, std::string(253 * 12, 't')));
    CdTextPackBuilder refused(tooLong);
    EXPECT_EQ(refused.encode(), CdTextPackBuilder::kTooManyPacks);
    EXPECT_TRUE(refused.packs().empty());
    EXPECT_EQ(refused.blockCount(), 0u);

    std::vector<SessionTrack> tracks(99, SessionTrack{750, std::string(30, 'T'), std::string(30, 'P')});
    Toc many = buildSessionToc(tracks, "Album", "Artist", true);
    CdTextPackBuilder manyTracks(many);
    EXPECT_EQ(manyTracks.encode(), CdTextPackBuilder::kTooManyPacks);
}

} // namespace
