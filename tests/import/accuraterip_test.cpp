// AccurateRip: the track checksums against the known vector and an
// independent plain loop, the disc identifiers and the record's path, the
// binary record as outside input, the verdict per track, and the offset
// search against checksums computed at each offset from scratch.
#include <gtest/gtest.h>

#include <random>

#include "import/accuraterip_checksum.h"
#include "import/accuraterip_disc.h"
#include "import/accuraterip_record.h"
#include "import/disc_ids.h"
#include "import/offset_scan.h"
#include "accuraterip_oracle.h"
#include "import_fixtures.h"

namespace {

using cdimport::AccurateRipChecksums;
using cdimport::TrackPlace;
using Bytes = std::vector<std::uint8_t>;

// The known vector: 29,400 samples, left = (7k + 3) mod 65,536 and right =
// (13k + 5) mod 65,536.
Bytes knownVector()
{
    Bytes audio;
    for (std::uint32_t k = 0; k < 29400; ++k) {
        const std::uint32_t left = (7 * k + 3) % 65536;
        const std::uint32_t right = (13 * k + 5) % 65536;
        for (std::uint32_t v : {left, right}) {
            audio.push_back(static_cast<std::uint8_t>(v));
            audio.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    }
    return audio;
}

using importtest::plainChecksums;

Bytes randomAudio(std::size_t samples, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes audio(samples * 4);
    for (auto& b : audio)
        b = static_cast<std::uint8_t>(random());
    return audio;
}

TEST(AccurateRipChecksum, TheKnownVectorInEveryPlace)
{
    const Bytes audio = knownVector();
    struct Case {
        TrackPlace place;
        AccurateRipChecksums expected;
    };
    const Case cases[] = {
        {TrackPlace::Only, {0xcbbb6b70, 0xd5f8f23a}},
        {TrackPlace::First, {0x6d6f74e6, 0x7a585b71}},
        {TrackPlace::Middle, {0x51478fac, 0x5e4a0ec3}},
        {TrackPlace::Last, {0xaf938636, 0xb9eaa58c}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.place));
        EXPECT_EQ(cdimport::accurateRipChecksums(audio, c.place), c.expected);
        EXPECT_EQ(plainChecksums(audio, c.place), c.expected);
    }
}

TEST(AccurateRipChecksum, AgreesWithThePlainLoopWhateverThePieces)
{
    // Large words make the high half of the products count; pieces that split
    // samples and frames are joined; a track shorter than what is left out
    // sums nothing.
    const Bytes audio = randomAudio(3 * 588 * 7 + 3, 7);
    for (TrackPlace place : {TrackPlace::Only, TrackPlace::First, TrackPlace::Middle, TrackPlace::Last}) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{2352}, std::size_t{23521}}) {
            SCOPED_TRACE(piece);
            cdimport::AccurateRipSummer summer(audio.size() / 4, place);
            for (std::size_t at = 0; at < audio.size(); at += piece)
                summer.add(std::span(audio).subspan(at, std::min(piece, audio.size() - at)));
            EXPECT_EQ(summer.result(), plainChecksums(audio, place));
        }
    }
    const Bytes shortTrack = randomAudio(5000, 3);
    EXPECT_EQ(cdimport::accurateRipChecksums(shortTrack, TrackPlace::Only), (AccurateRipChecksums{0, 0}));
}

cdimport::DiscToc discOf(const std::vector<importtest::TrackSpec>& tracks, std::uint32_t leadOut)
{
    auto toc = cdimport::parseToc(importtest::tocResponse(tracks, leadOut, false),
                                  importtest::tocResponse(tracks, leadOut, true));
    EXPECT_TRUE(toc);
    return toc.value_or(cdimport::DiscToc{});
}

TEST(AccurateRipDisc, IdentifiersAndTheRecordPath)
{
    // Tracks at 0, 15,000 and 33,250, lead-out 52,000:
    // id1 = 0 + 15,000 + 33,250 + 52,000 = 100,250 = 0x1879a;
    // id2 = 1 × 1 + 15,000 × 2 + 33,250 × 3 + 52,000 × 4 = 337,751 = 0x52757.
    const cdimport::DiscToc toc = discOf({{1, 0}, {2, 15000}, {3, 33250}}, 52000);
    const auto disc = cdimport::accurateRipDisc(toc);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->id1, 0x1879au);
    EXPECT_EQ(disc->id2, 0x52757u);
    EXPECT_EQ(disc->cddbId, cdimport::cddbDisc(toc).discId);
    char expected[80];
    std::snprintf(expected, sizeof expected, "a/9/7/dBAR-003-0001879a-00052757-%08x.bin", disc->cddbId);
    EXPECT_EQ(disc->recordPath(), expected);
}

TEST(AccurateRipDisc, EnhancedCdEndsTheAudioBeforeTheSecondSession)
{
    // Two audio tracks and a data track at 40,000: the audio ends 11,400
    // blocks before it, and the data track is not counted.
    const cdimport::DiscToc toc = discOf({{1, 32}, {2, 15000}, {3, 40000, 0x04}}, 60000);
    const auto disc = cdimport::accurateRipDisc(toc);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->trackCount(), 2);
    EXPECT_EQ(disc->audioEnd, 28600u);
    EXPECT_EQ(disc->id1, 32u + 15000 + 28600);
    EXPECT_EQ(disc->id2, 32u + 30000 + 28600 * 3);
    EXPECT_FALSE(cdimport::accurateRipDisc(discOf({{1, 0, 0x04}}, 9000)));
}

Bytes le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

struct TrackRecord {
    int confidence;
    std::uint32_t checksum;
    std::uint32_t offsetChecksum = 0;
};

Bytes recordEntry(const cdimport::AccurateRipDisc& disc, const std::vector<TrackRecord>& tracks)
{
    Bytes b{static_cast<std::uint8_t>(tracks.size())};
    for (std::uint32_t v : {disc.id1, disc.id2, disc.cddbId}) {
        const Bytes w = le32(v);
        b.insert(b.end(), w.begin(), w.end());
    }
    for (const TrackRecord& t : tracks) {
        b.push_back(static_cast<std::uint8_t>(t.confidence));
        for (std::uint32_t v : {t.checksum, t.offsetChecksum}) {
            const Bytes w = le32(v);
            b.insert(b.end(), w.begin(), w.end());
        }
    }
    return b;
}

cdimport::AccurateRipDisc twoTrackDisc()
{
    return *cdimport::accurateRipDisc(discOf({{1, 0}, {2, 1000}}, 2000));
}

TEST(AccurateRipRecord, ParsesEntriesAndRefusesWhatDoesNotHold)
{
    const auto disc = twoTrackDisc();
    const Bytes one = recordEntry(disc, {{3, 0x11111111, 0xa}, {200, 0x22222222, 0xb}});
    Bytes two = one;
    const Bytes other = recordEntry(disc, {{1, 0x33333333}, {1, 0x44444444}});
    two.insert(two.end(), other.begin(), other.end());

    const auto parsed = cdimport::parseAccurateRipRecord(two);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].id1, disc.id1);
    EXPECT_EQ((*parsed)[0].id2, disc.id2);
    EXPECT_EQ((*parsed)[0].cddbId, disc.cddbId);
    EXPECT_EQ((*parsed)[0].tracks[1].confidence, 200);
    EXPECT_EQ((*parsed)[0].tracks[1].checksum, 0x22222222u);
    EXPECT_EQ((*parsed)[0].tracks[0].offsetChecksum, 0xau);
    EXPECT_EQ((*parsed)[1].tracks[0].checksum, 0x33333333u);

    Bytes zeroCount = one;
    zeroCount[0] = 0;
    Bytes tooMany = one;
    tooMany[0] = 100;
    const struct {
        const char* name;
        Bytes bytes;
    } bad[] = {
        {"empty", {}},
        {"header cut", Bytes(one.begin(), one.begin() + 12)},
        {"track cut", Bytes(one.begin(), one.end() - 1)},
        {"second entry cut", Bytes(two.begin(), two.end() - 9)},
        {"no tracks", zeroCount},
        {"more than 99 tracks", tooMany},
        {"over the limit", Bytes(cdimport::kMaxAccurateRipRecord + 1, 1)},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(cdimport::parseAccurateRipRecord(c.bytes)) << c.name;
}

TEST(AccurateRipRecord, VerdictPerTrack)
{
    const auto disc = twoTrackDisc();
    auto otherDisc = disc;
    otherDisc.id2 += 1;
    Bytes bytes = recordEntry(disc, {{5, 0xAAAA0001}, {0, 0xBBBB0002}});
    const Bytes second = recordEntry(disc, {{2, 0xAAAA0002}, {4, 0xBBBB0001}});
    const Bytes stranger = recordEntry(otherDisc, {{90, 0xCCCC0001}, {90, 0xCCCC0002}});
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), stranger.begin(), stranger.end());
    const auto entries = *cdimport::parseAccurateRipRecord(bytes);

    using S = cdimport::AccurateRipStatus;
    const struct {
        std::size_t track;
        AccurateRipChecksums sums;
        S status;
        int confidence;
        bool v2;
    } cases[] = {
        {0, {0xAAAA0001, 0x1}, S::Accurate, 5, false},      // v1 matches the first pressing
        {0, {0x1, 0xAAAA0002}, S::Accurate, 2, true},       // v2 matches the second
        {1, {0xBBBB0002, 0x2}, S::Mismatch, 0, false},      // only an entry without confidence
        {1, {0x3, 0xBBBB0001}, S::Accurate, 4, true},
        {0, {0xCCCC0001, 0xCCCC0001}, S::Mismatch, 0, false}, // another disc's checksum
    };
    for (const auto& c : cases) {
        const auto verdict = cdimport::judgeTrack(entries, disc, c.track, c.sums);
        EXPECT_EQ(verdict.status, c.status) << c.track << " " << std::hex << c.sums.v1;
        EXPECT_EQ(verdict.confidence, c.confidence);
        EXPECT_EQ(verdict.v2, c.v2);
    }
    // A record that holds only other discs: not in the database.
    const auto strangers = *cdimport::parseAccurateRipRecord(stranger);
    EXPECT_EQ(cdimport::judgeTrack(strangers, disc, 0, {0xCCCC0001, 0}).status, S::NotInDatabase);
}

// The v1 checksum of the track [start, start + samples) of a disc taken
// `offset` samples later, samples beyond the disc being 0, computed afresh.
std::uint32_t v1At(const Bytes& disc, std::int64_t start, std::int64_t samples, int offset, TrackPlace place)
{
    Bytes track(static_cast<std::size_t>(samples) * 4, 0);
    for (std::int64_t i = 0; i < samples; ++i) {
        const std::int64_t at = start + i + offset;
        if (at >= 0 && at * 4 < static_cast<std::int64_t>(disc.size()))
            std::copy_n(disc.begin() + at * 4, 4, track.begin() + i * 4);
    }
    return plainChecksums(track, place).v1;
}

TEST(OffsetScan, ChecksumsAtEveryOffsetEqualThoseComputedAfresh)
{
    constexpr int kRange = 60;
    const Bytes disc = randomAudio(9000, 11);
    const struct {
        std::int64_t start;
        std::int64_t samples;
        TrackPlace place;
    } tracks[] = {{0, 4000, TrackPlace::First}, {4000, 3000, TrackPlace::Middle}, {7000, 2000, TrackPlace::Last},
                  {0, 9000, TrackPlace::Only}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.start);
        cdimport::OffsetScan scan(static_cast<std::uint64_t>(t.samples), t.place, kRange);
        // Fed in odd pieces, zeros outside the disc.
        Bytes fed;
        for (std::int64_t at = t.start - kRange; at < t.start + t.samples + kRange; ++at) {
            for (int b = 0; b < 4; ++b)
                fed.push_back(at >= 0 && at < 9000 ? disc[static_cast<std::size_t>(at * 4 + b)] : 0);
        }
        ASSERT_EQ(fed.size(), scan.samplesWanted() * 4);
        for (std::size_t at = 0; at < fed.size(); at += 1001)
            scan.add(std::span(fed).subspan(at, std::min<std::size_t>(1001, fed.size() - at)));
        const auto crcs = scan.v1ByOffset();
        ASSERT_EQ(crcs.size(), 2u * kRange + 1);
        for (int offset : {-kRange, -kRange + 1, -1, 0, 1, 48, kRange})
            EXPECT_EQ(crcs[static_cast<std::size_t>(offset + kRange)], v1At(disc, t.start, t.samples, offset, t.place))
                << offset;
    }
}

TEST(OffsetScan, FindsTheOffsetWhereMostTracksMatch)
{
    const auto disc = twoTrackDisc();
    constexpr int kRange = 10;
    std::vector<std::vector<std::uint32_t>> crcs(2, std::vector<std::uint32_t>(2 * kRange + 1));
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t k = 0; k < crcs[t].size(); ++k)
            crcs[t][k] = static_cast<std::uint32_t>(1000 * t + k);
    // Track 1 matches at +4 and −2, track 2 only at +4 (index = offset + range).
    const Bytes bytes = recordEntry(disc, {{7, 14}, {3, 1014}});
    Bytes both = bytes;
    const Bytes alias = recordEntry(disc, {{2, 8}, {1, 5555}});
    both.insert(both.end(), alias.begin(), alias.end());
    const auto finding = cdimport::findOffset(crcs, *cdimport::parseAccurateRipRecord(both), disc, kRange);
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->offset, 4);
    EXPECT_EQ(finding->tracksMatched, 2);
    EXPECT_EQ(finding->confidence, 10);
    EXPECT_FALSE(cdimport::findOffset(crcs, *cdimport::parseAccurateRipRecord(recordEntry(disc, {{7, 99}, {3, 98}})),
                                      disc, kRange));
}

} // namespace
