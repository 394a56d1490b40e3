// CD-TEXT read from the disc: packs made by the burner's pack builder (an
// independent producer), damaged packs, and the READ TOC format 5 exchange.
#include <gtest/gtest.h>

#include "disc/toc.h"
#include "encode/cd_text_pack_builder.h"
#include "encode/crc_check.h"
#include "import/cd_text_reader.h"
#include "import_fixtures.h"

namespace {

using disc::CdTextEntry;
using disc::CdTextPackType;
using importtest::Bytes;

struct TextSpec {
    std::string title;
    std::string performer;
};

// A disc whose block 0 (English) holds the texts; block 1 (German) another title.
std::vector<encode::CdTextPack> packsFor(const TextSpec& discText, const std::vector<TextSpec>& tracks)
{
    // One TOC track per spec, all of the same length; only the number of tracks matters to the
    // texts.
    disc::Toc toc;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        disc::Track t;
        t.setLength(disc::Msf(750));
        toc.append(t);
    }
    // The reader is expected to report block 0's language code, 9, and to ignore block 1.
    toc.setCdTextLanguage(0, 9);
    toc.setCdTextLanguage(1, 8);
    toc.addCdTextItem(0, CdTextEntry::latin1(CdTextPackType::TITLE, 0, discText.title));
    toc.addCdTextItem(0, CdTextEntry::latin1(CdTextPackType::PERFORMER, 0, discText.performer));
    // This block-1 disc title must not replace block 0's album title.
    toc.addCdTextItem(0, CdTextEntry::latin1(CdTextPackType::TITLE, 1, "Deutscher Titel"));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Track entries are numbered from 1, as the reader's trackTitles keys are.
        const int number = static_cast<int>(i) + 1;
        toc.addCdTextItem(number, CdTextEntry::latin1(CdTextPackType::TITLE, 0, tracks[i].title));
        toc.addCdTextItem(number, CdTextEntry::latin1(CdTextPackType::PERFORMER, 0, tracks[i].performer));
    }
    encode::CdTextPackBuilder builder(toc);
    // A non-zero result means the builder failed, and the packs would not be worth parsing.
    EXPECT_EQ(builder.encode(), 0);
    return builder.packs();
}

// The READ TOC format 5 response: data length, two reserved bytes, the packs.
Bytes response(const std::vector<encode::CdTextPack>& packs)
{
    // The data length counts the two reserved bytes and 18 bytes per pack, but not its own two
    // bytes: for 3 packs it is 2 + 54 = 56.
    const std::size_t length = 2 + packs.size() * 18;
    // The length goes high byte first.
    Bytes out{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0};
    for (const auto& pack : packs)
        out.insert(out.end(), pack.begin(), pack.end());
    return out;
}

TEST(CdTextReader, AlbumPerformerAndTrackTitlesOfBlockZero)
{
    const std::string longTitle = "A title that runs over two packs";
    // The Latin-1 byte 0xE9 must come back as UTF-8 "é"; the long title needs more than one pack's
    // text bytes.
    const auto packs = packsFor({"Caf\xE9 Album", "The Performer"},
                                {{"One", "P1"}, {longTitle, "P2"}, {"\xC6ther", "P3"}});
    const cdimport::CdText text = cdimport::parseCdText(response(packs));
    EXPECT_EQ(text.albumTitle, "Caf\u00e9 Album");
    EXPECT_EQ(text.performer, "The Performer");
    EXPECT_EQ(text.language, 9);
    EXPECT_EQ(text.badPacks, 0u);
    EXPECT_EQ(text.trackTitles, (std::map<int, std::string>{{1, "One"}, {2, longTitle}, {3, "\u00c6ther"}}));
}

TEST(CdTextReader, TabMeansTheSameAsThePreviousTrack)
{
    // A title that is a single tab stands for the previous track's title, so track 2 reads
    // "Intro".
    const auto packs = packsFor({"Album", "Band"}, {{"Intro", "A"}, {"\t", "B"}, {"Outro", "C"}});
    const cdimport::CdText text = cdimport::parseCdText(response(packs));
    EXPECT_EQ(text.trackTitles, (std::map<int, std::string>{{1, "Intro"}, {2, "Intro"}, {3, "Outro"}}));
}

// The TITLE stream "Album\0" "ABCDEFGHIJKLMNOPQRSTUVWXYZ\0" "Two\0" "Three\0"
// fills four packs: [Album\0ABCDEF] [GHIJKLMNOPQR] [STUVWXYZ\0Two] [\0Three\0…].
TEST(CdTextReader, PacksWithAWrongCrcAreDroppedAndLaterTextsStillFindTheirTracks)
{
    const auto packs = packsFor({"Album", "Band"},
                                {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "P"}, {"Two", "P"}, {"Three", "P"}});
    // Byte 0 is the pack type: packs 0 to 3 carry TITLE (0x80) and PERFORMER (0x81) begins at pack
    // 4, confirming the four-pack layout above.
    ASSERT_EQ(packs[1][0], 0x80);
    ASSERT_EQ(packs[4][0], 0x81);
    struct Case {
        const char* what;
        std::size_t damaged;
        const char* album;
        std::map<int, std::string> titles;
    };
    // Track 1 spans packs 0 to 2, so any one damaged pack among those loses it entirely; later
    // tracks are found again from the undamaged packs that follow.
    const Case cases[] = {
        {"second pack: track 1 loses its middle", 1, "Album", {{2, "Two"}, {3, "Three"}}},
        {"first pack: the album title is lost", 0, "", {{2, "Two"}, {3, "Three"}}},
        {"third pack: track 2 begins in it", 2, "Album", {{3, "Three"}}},
    };
    for (const Case& c : cases) {
        auto damaged = packs;
        // Byte 17 is the low CRC byte; flipping one bit is enough to fail the check.
        damaged[c.damaged][17] ^= 0x01;
        const cdimport::CdText text = cdimport::parseCdText(response(damaged));
        EXPECT_EQ(text.badPacks, 1u) << c.what;
        EXPECT_EQ(text.albumTitle, c.album) << c.what;
        EXPECT_EQ(text.trackTitles, c.titles) << c.what;
        // The PERFORMER packs are untouched, so the performer survives every case.
        EXPECT_EQ(text.performer, "Band") << c.what;
    }

    auto allBad = packs;
    // Byte 16 is the high CRC byte; with every pack rejected nothing is named, each pack is
    // counted bad and the language is -1.
    for (auto& pack : allBad)
        pack[16] ^= 0xFF;
    const cdimport::CdText nothing = cdimport::parseCdText(response(allBad));
    EXPECT_FALSE(nothing.hasNames());
    EXPECT_EQ(nothing.badPacks, packs.size());
    EXPECT_EQ(nothing.language, -1);
}

TEST(CdTextReader, HandMadePackWithItsOwnCrc)
{
    // One TITLE pack for the disc, "Hi", CRC over bytes 0-15 inverted.
    Bytes pack{0x80, 0x00, 0x00, 0x00, 'H', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The CRC-16 over the 16 data bytes is stored inverted, high byte in byte 16 and low byte in
    // byte 17.
    const std::uint16_t crc = static_cast<std::uint16_t>(~bitwiseCrc16(pack));
    pack.push_back(static_cast<std::uint8_t>(crc >> 8));
    pack.push_back(static_cast<std::uint8_t>(crc));
    // A data length of 20 is the 2 reserved bytes plus one 18-byte pack.
    Bytes reply{0, 20, 0, 0};
    reply.insert(reply.end(), pack.begin(), pack.end());
    EXPECT_EQ(cdimport::parseCdText(reply).albumTitle, "Hi");

    reply[4 + 16] ^= 0x80; // the CRC not inverted is no CRC
    EXPECT_EQ(cdimport::parseCdText(reply).albumTitle, "");
}

TEST(CdTextReader, ReadsOnlyWholePacksInsideTheDataLengthAndTheBuffer)
{
    const auto packs = packsFor({"Album", "Band"}, {{"One", "P"}});
    Bytes full = response(packs);
    Bytes claimsMore = full;
    // A data length far past the buffer is bounded by the buffer, so the whole first pack is still
    // read.
    claimsMore[0] = 0xFF, claimsMore[1] = 0xFF;
    EXPECT_EQ(cdimport::parseCdText(claimsMore).albumTitle, "Album");
    claimsMore.resize(4 + 18 + 5); // the second pack (PERFORMER) cut in the middle
    const cdimport::CdText cut = cdimport::parseCdText(claimsMore);
    // A pack cut short is skipped without being counted as bad.
    EXPECT_EQ(cut.albumTitle, "Album");
    EXPECT_EQ(cut.performer, "");
    EXPECT_EQ(cut.badPacks, 0u);

    Bytes claimsLess = full;
    claimsLess[0] = 0, claimsLess[1] = 2 + 18; // the TITLE pack only
    const cdimport::CdText first = cdimport::parseCdText(claimsLess);
    // "Album\0One\0" fits in the single TITLE pack, so the track title survives too.
    EXPECT_EQ(first.trackTitles.at(1), "One");
    EXPECT_EQ(first.performer, "");

    // Buffers shorter than the 4-byte header, and a data length of 1, hold no whole pack.
    for (const Bytes& tiny : {Bytes{}, Bytes{0}, Bytes{0, 0, 0}, Bytes{0, 1, 0, 0}})
        EXPECT_FALSE(cdimport::parseCdText(tiny).hasNames());
}

TEST(CdTextReader, NamesByRowIndexFromTheFirstTrack)
{
    cdimport::CdText text;
    text.albumTitle = "Album";
    text.performer = "Band";
    text.trackTitles = {{3, "Three"}, {4, "Four"}, {2, "Before the first"}};
    // The second argument is the first track number: track 3 becomes row 0, track 4 row 1, and
    // track 2, which lies before it, is dropped.
    const cdimport::DiscNames names = cdimport::cdTextNames(text, 3);
    EXPECT_EQ(names.artist, "Band");
    EXPECT_EQ(names.album, "Album");
    EXPECT_EQ(names.trackTitles, (std::map<int, std::string>{{0, "Three"}, {1, "Four"}}));
}

TEST(CdTextReader, ReadTocFormatFiveThroughTheTransport)
{
    const auto packs = packsFor({"Album", "Band"}, {{"One", "P"}});
    auto reader = importtest::readerWithDisc({}, {}, response(packs));
    auto reply = cdimport::readCdTextResponse(*reader);
    ASSERT_TRUE(reply);
    EXPECT_EQ(cdimport::parseCdText(*reply).albumTitle, "Album");
    // Exactly one CDB is sent: opcode 43h (READ TOC), format 5 in byte 2, allocation length high
    // byte first in bytes 7 and 8.
    ASSERT_EQ(reader->cdbs.size(), 1u);
    // 4 + 8 × 256 × 18 = 36,868 bytes (9004h) asked for.
    EXPECT_EQ(reader->cdbs[0], (Bytes{0x43, 0x00, 0x05, 0, 0, 0, 0, 0x90, 0x04, 0}));

    auto refusing = importtest::readerWithDisc({}, {});
    // A drive that gives no format 5 answer yields an empty optional, not an empty response.
    EXPECT_FALSE(cdimport::readCdTextResponse(*refusing));
}

} // namespace
