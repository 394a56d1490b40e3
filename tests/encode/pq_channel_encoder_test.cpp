#include "encode/pq_channel_encoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "crc_check.h"
#include "encode/bcd.h"
#include "encode/cue_sheet.h"
#include "encode/pq_subcode16.h"
#include "encode/pw_subcode96.h"

namespace {

using namespace encode;
using disc::Msf;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kAudio = 2352;

Bytes rawSheet(std::initializer_list<std::int32_t> lengths)
{
    std::vector<RawCueTrack> tracks;
    for (auto frames : lengths)
        tracks.push_back({frames, 150});
    auto sheet = buildRawCueSheet(tracks);
    return Bytes(sheet.entries().begin(), sheet.entries().end());
}

// Lead-in start (absolute disc time) whose first block has this address.
Msf leadInStartAt(std::int32_t address) { return Msf(address + 450150); }

// Encodes blocks [first, first + count) in groups of 25, as the raw writer
// does, and decodes every block's sub-channel again.
struct EncodedRun {
    std::int32_t first = 0;
    std::vector<std::unique_ptr<SubcodeFrame>> frames;
    Bytes raw;

    const SubcodeFrame& at(std::int32_t address) const
    {
        return *frames.at(static_cast<std::size_t>(address - first));
    }
};

EncodedRun encodeRun(PQChannelEncoder& encoder, const SubcodeFrame& prototype, std::int32_t first,
                     std::int32_t count)
{
    EncodedRun run;
    run.first = first;
    const std::size_t blockSize = encoder.blockSize();
    Bytes audio(25 * kAudio);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<std::uint8_t>(i);
    Bytes out(25 * blockSize);
    for (std::int32_t a = first; a < first + count; a += 25) {
        const auto n = static_cast<std::size_t>(std::min(25, first + count - a));
        EXPECT_EQ(encoder.encode(a, audio, n, out), n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* block = &out[i * blockSize];
            EXPECT_TRUE(std::equal(block, block + kAudio, &audio[i * kAudio]));
            std::span<const std::uint8_t> subcode(block + kAudio, blockSize - kAudio);
            run.raw.insert(run.raw.end(), subcode.begin(), subcode.end());
            run.frames.push_back(prototype.makeFromRaw(subcode));
        }
    }
    return run;
}

int qByte(const SubcodeFrame& f, std::size_t i) { return f.q()[i]; }
Msf relativeTime(const SubcodeFrame& f) { return Msf(f.min(), f.sec(), f.frame()); }
Msf absoluteTime(const SubcodeFrame& f) { return Msf(f.amin(), f.asec(), f.aframe()); }

TEST(PQChannelEncoder, SetUpRejectsBadDiscTypesAndLengths)
{
    PwSubcode96 prototype;
    PQChannelEncoder encoder;
    const Bytes sheet = rawSheet({1000});
    EXPECT_EQ(encoder.setCueSheet(prototype, 0x30, sheet, leadInStartAt(-300)), 1);
    EXPECT_EQ(encoder.diagnostic(), "Illegal disc type.");
    EXPECT_EQ(encoder.setCueSheet(prototype, 0x00, std::span(sheet).first(12), leadInStartAt(-300)), 1);
    EXPECT_EQ(encoder.diagnostic(), "Illegal cue sheet length.");
    EXPECT_EQ(encoder.blockSize(), kAudio);
    Bytes out(3000);
    EXPECT_EQ(encoder.encode(0, Bytes(kAudio), 1, out), 0u);
    for (std::uint8_t type : {0x00, 0x10, 0x20})
        EXPECT_EQ(encoder.setCueSheet(prototype, type, sheet, leadInStartAt(-300)), 0) << int(type);
    EXPECT_EQ(encoder.blockSize(), kAudio + 96);
}

TEST(PQChannelEncoder, SetUpChecksEveryRuleOfTheCueSheet)
{
    // Three tracks: lead-in, T1 i0, T1 i1, T2 i0, T2 i1, T3 i0, T3 i1, lead-out.
    const Bytes good = rawSheet({1000, 2000, 3000});
    struct Case {
        const char* diagnostic;
        std::function<void(Bytes&)> change;
    };
    auto entry = [](Bytes& s, std::size_t i) { return &s[i * 8]; };
    const Case cases[] = {
        {"Illegal time field value at cue sheet entry: 2", [&](Bytes& s) { entry(s, 2)[6] = 60; }},
        {"Illegal time field value at cue sheet entry: 4", [&](Bytes& s) { entry(s, 4)[7] = 75; }},
        {"Illegal time field value at cue sheet entry: 7", [&](Bytes& s) { entry(s, 7)[5] = 100; }},
        {"Illegal track number at cue sheet entry: 3", [&](Bytes& s) { entry(s, 3)[1] = 0; }},
        {"Illegal track number at cue sheet entry: 3", [&](Bytes& s) { entry(s, 3)[1] = 0xAA; }},
        {"Illegal track number at cue sheet entry: 5", [&](Bytes& s) { entry(s, 5)[1] = 0x64; entry(s, 6)[1] = 0x64; }},
        {"Wrong track number sequence at cue sheet entry: 5",
         [&](Bytes& s) { entry(s, 5)[1] = 4; entry(s, 6)[1] = 4; }},
        {"Wrong track number sequence at cue sheet entry: 3", [&](Bytes& s) { entry(s, 3)[1] = 0x09; }},
        {"Time field does not increase at cue sheet entry: 4", [&](Bytes& s) { entry(s, 4)[6] = 0x0D; entry(s, 4)[7] = 0x19; }},
        {"Catalog number must be first cue sheet entry.", [&](Bytes& s) { entry(s, 3)[0] = 0x02; }},
        {"Missing second catalog number entry.", [&](Bytes& s) { entry(s, 0)[0] = 0x02; }},
        {"Missing second ISRC code entry.", [&](Bytes& s) { entry(s, 3)[0] = 0x03; }},
        {"Illegal adr field at cue sheet entry: 4.", [&](Bytes& s) { entry(s, 4)[0] = 0x04; }},
        {"Cue sheet contains no lead-in entry.", [&](Bytes& s) { s.erase(s.begin(), s.begin() + 8); }},
        {"Cue sheet contains no lead-out entry.", [&](Bytes& s) { s.resize(s.size() - 8); }},
        {"Cue sheet contains no data track.",
         [&](Bytes& s) { s = Bytes{0x01, 0, 0, 1, 0, 0, 0, 0, 0x01, 0xAA, 1, 1, 0, 0, 2, 0}; }},
    };
    PqSubcode16 prototype;
    for (const auto& c : cases) {
        Bytes sheet = good;
        c.change(sheet);
        PQChannelEncoder encoder;
        EXPECT_EQ(encoder.setCueSheet(prototype, 0x00, sheet, leadInStartAt(-300)), 1) << c.diagnostic;
        EXPECT_EQ(encoder.diagnostic(), c.diagnostic);
    }
}

TEST(PQChannelEncoder, RefusesBlocksOutOfOrder)
{
    const Bytes sheet = rawSheet({1000});
    PqSubcode16 prototype;
    PQChannelEncoder encoder;
    ASSERT_EQ(encoder.setCueSheet(prototype, 0x00, sheet, leadInStartAt(-200)), 0);
    const Bytes audio(2 * kAudio);
    Bytes out(2 * encoder.blockSize());
    EXPECT_EQ(encoder.encode(-199, audio, 1, out), 0u) << "not the lead-in start";
    EXPECT_EQ(encoder.encode(-200, audio, 2, out), 2u);
    EXPECT_EQ(encoder.encode(-200, audio, 1, out), 0u) << "going back";
    EXPECT_EQ(encoder.encode(-197, audio, 1, out), 0u) << "skipping a block";
    EXPECT_EQ(encoder.encode(-198, audio, 1, out), 1u) << "a refusal does not move the counters";
}

TEST(PQChannelEncoder, LeadInSendsEachTocPointThreeTimes)
{
    const Bytes sheet = rawSheet({10000}); // lead-out at 02:15:25
    PwSubcode96 prototype;
    PQChannelEncoder encoder;
    ASSERT_EQ(encoder.setCueSheet(prototype, 0x20, sheet, leadInStartAt(-186)), 0);
    auto run = encodeRun(encoder, prototype, -186, 36);
    struct Point {
        int point, pmin, psec, pframe;
    };
    const Point points[] = {{0x01, 0, 2, 0}, {0xA0, 1, 20, 0}, {0xA1, 1, 0, 0}, {0xA2, 2, 15, 25}};
    for (std::int32_t i = 0; i < 36; ++i) {
        const SubcodeFrame& f = run.at(-186 + i);
        const Point& p = points[(i / 3) % 4];
        EXPECT_TRUE(f.checkQCrc()) << i;
        EXPECT_EQ(qByte(f, 0), 0x01);
        EXPECT_EQ(qByte(f, 1), 0x00);
        EXPECT_EQ(fromBcd(f.q()[2]), p.point) << i;
        EXPECT_EQ(relativeTime(f).lba(), i) << "running time in the lead-in";
        EXPECT_EQ(qByte(f, 6), 0);
        EXPECT_EQ(f.amin(), p.pmin) << i;
        EXPECT_EQ(f.asec(), p.psec) << i;
        EXPECT_EQ(f.aframe(), p.pframe) << i;
        EXPECT_FALSE(f.pFlag());
    }
    EXPECT_EQ(qByte(run.at(-183), 2), 0xA0);
    EXPECT_EQ(qByte(run.at(-183), 8), 0x20); // disc type in BCD
}

TEST(PQChannelEncoder, PregapIndexOneAndPFlagAroundTrackStarts)
{
    const Bytes sheet = rawSheet({1000, 2000, 3000});
    PqSubcode16 prototype;
    PQChannelEncoder encoder;
    ASSERT_EQ(encoder.setCueSheet(prototype, 0x00, sheet, leadInStartAt(-200)), 0);
    auto run = encodeRun(encoder, prototype, -200, 6200 + 400);

    const SubcodeFrame& first = run.at(-150);
    EXPECT_EQ(first.trackNumber(), 1);
    EXPECT_EQ(first.index(), 0);
    EXPECT_EQ(relativeTime(first).text(), "00:02:00");
    EXPECT_EQ(absoluteTime(first).text(), "00:00:00");
    EXPECT_TRUE(first.pFlag());
    EXPECT_EQ(relativeTime(run.at(-1)).text(), "00:00:01");
    EXPECT_TRUE(run.at(-1).pFlag());

    const SubcodeFrame& start = run.at(0);
    EXPECT_EQ(start.index(), 1);
    EXPECT_EQ(relativeTime(start).text(), "00:00:00");
    EXPECT_EQ(absoluteTime(start).text(), "00:02:00");
    EXPECT_TRUE(start.pFlag());
    for (std::int32_t a = 1; a < 850; ++a)
        ASSERT_FALSE(run.at(a).pFlag()) << a;
    // Track 2's pre-gap is the last 150 frames of track 1 (index 1 at 1,000).
    for (std::int32_t a = 850; a <= 1000; ++a)
        ASSERT_TRUE(run.at(a).pFlag()) << a;
    EXPECT_EQ(run.at(849).trackNumber(), 1);
    EXPECT_EQ(run.at(850).trackNumber(), 2);
    EXPECT_EQ(run.at(850).index(), 0);
    EXPECT_EQ(relativeTime(run.at(850)).text(), "00:02:00");
    EXPECT_EQ(run.at(1000).index(), 1);
    EXPECT_FALSE(run.at(1001).pFlag());

    // Lead-out at 6,000: the last 2 seconds of track 3 are flagged, then the
    // lead-out starts flagged, keeps 0 until 2 seconds after the lead-out's
    // disc time, then alternates 19 blocks on, 19 off.
    EXPECT_TRUE(run.at(5850).pFlag());
    EXPECT_FALSE(run.at(5849).pFlag());
    const SubcodeFrame& leadOut = run.at(6000);
    EXPECT_EQ(qByte(leadOut, 1), 0xAA);
    EXPECT_EQ(leadOut.index(), 1);
    EXPECT_EQ(relativeTime(leadOut).lba(), 0);
    EXPECT_EQ(absoluteTime(leadOut).text(), "01:22:00");
    EXPECT_TRUE(leadOut.pFlag());
    for (std::int32_t a = 6001; a < 6150; ++a)
        ASSERT_FALSE(run.at(a).pFlag()) << a;
    for (std::int32_t a = 6150; a < 6400; ++a)
        ASSERT_EQ(run.at(a).pFlag(), (a - 6150) % 38 < 19) << a;
}

TEST(PQChannelEncoder, TrackNumbersAreBcd)
{
    const Bytes sheet = rawSheet({300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300});
    PqSubcode16 prototype;
    PQChannelEncoder encoder;
    ASSERT_EQ(encoder.setCueSheet(prototype, 0x00, sheet, leadInStartAt(-150)), 0);
    auto run = encodeRun(encoder, prototype, -150, 150 + 3300 + 10);
    EXPECT_EQ(qByte(run.at(9 * 300 + 10), 1), 0x10);
    EXPECT_EQ(qByte(run.at(10 * 300 + 10), 1), 0x11);
    EXPECT_EQ(qByte(run.at(3305), 1), 0xAA);
}

TEST(PQChannelEncoder, CatalogEveryNinetyBlocksPutOffByTransitions)
{
    disc::Toc toc;
    toc.setCatalog({4, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5});
    disc::Track one;
    one.setLength(Msf(900));
    toc.append(one);
    disc::Track two;
    two.setLength(Msf(500));
    toc.append(two);
    const Bytes sheet = buildCueSheet(toc, false);
    PwSubcode96 prototype;
    PQChannelEncoder encoder;
    ASSERT_EQ(encoder.setCueSheet(prototype, 0x00, sheet, leadInStartAt(-150)), 0);
    auto run = encodeRun(encoder, prototype, -150, 150 + 1400 + 200);

    std::vector<std::int32_t> catalogBlocks;
    for (std::int32_t a = -150; a < 1600; ++a) {
        const SubcodeFrame& f = run.at(a);
        ASSERT_TRUE(f.checkQCrc()) << a;
        if (f.adr() == 2) {
            catalogBlocks.push_back(a);
            EXPECT_EQ(f.catalog(), "4001234567895");
            EXPECT_EQ(f.aframe(), Msf(a + 150).frames());
        }
    }
    // 0 and 900 are the blocks where index 1 of a track begins.
    const std::vector<std::int32_t> expected = {-90, 1, 90, 180, 270, 360, 450, 540, 630, 720, 810, 901,
                                                990, 1080, 1170, 1260, 1350, 1440, 1530};
    EXPECT_EQ(catalogBlocks, expected);
}

TEST(PQChannelEncoder, IsrcOfATrackFiftyBlocksIntoEachNinety)
{
    disc::Toc toc;
    disc::Track one;
    one.setLength(Msf(400));
    one.setIsrc(disc::Isrc{{'D', 'E'}, {'X', '2', 'Y'}, {2, 6}, {0, 0, 0, 4, 2}});
    toc.append(one);
    disc::Track two;
    two.setLength(Msf(400));
    toc.append(two);
    const Bytes sheet = buildCueSheet(toc, false);
    PqSubcode16 prototype;
    PQChannelEncoder encoder;
    ASSERT_EQ(encoder.setCueSheet(prototype, 0x00, sheet, leadInStartAt(-150)), 0);
    auto run = encodeRun(encoder, prototype, -150, 150 + 800 + 100);
    std::vector<std::int32_t> isrcBlocks;
    for (std::int32_t a = -150; a < 900; ++a) {
        const SubcodeFrame& f = run.at(a);
        if (f.adr() == 3) {
            isrcBlocks.push_back(a);
            EXPECT_EQ(f.isrc(), (disc::Isrc{{'D', 'E'}, {'X', '2', 'Y'}, {2, 6}, {0, 0, 0, 4, 2}}));
            EXPECT_TRUE(f.checkQCrc());
        }
    }
    EXPECT_EQ(isrcBlocks, (std::vector<std::int32_t>{-130, -40, 50, 140, 230, 320}));
}

// Expected track, index and relative time of a program-area or lead-out
// block of a raw disc whose tracks have 2-second pre-gaps.
struct Place {
    int track, index;
    std::int32_t relative;
};

Place expectedPlace(const std::vector<std::int32_t>& lengths, std::int32_t a)
{
    if (a < 0)
        return {1, 0, -a};
    std::int32_t start = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const std::int32_t next = start + lengths[k];
        const bool last = k + 1 == lengths.size();
        if (a < next && (last || a < next - 150))
            return {static_cast<int>(k + 1), 1, a - start};
        if (a < next)
            return {static_cast<int>(k + 2), 0, next - a};
        start = next;
    }
    return {0xAA, 1, a - start};
}

TEST(PQChannelEncoder, EveryBlockOfAThreeTrackDiscDecodesBack)
{
    const std::vector<std::int32_t> lengths = {1000, 2000, 3000};
    const Bytes sheet = rawSheet({1000, 2000, 3000});
    PqSubcode16 pq;
    PwSubcode96 pw;
    for (const SubcodeFrame* prototype : {static_cast<const SubcodeFrame*>(&pq), static_cast<const SubcodeFrame*>(&pw)}) {
        PQChannelEncoder encoder;
        ASSERT_EQ(encoder.setCueSheet(*prototype, 0x00, sheet, leadInStartAt(-1000)), 0);
        const std::int32_t leadOut = 2250;
        auto run = encodeRun(encoder, *prototype, -1000, 1000 + 6000 + leadOut);
        const std::size_t length = prototype->dataLength();
        for (std::int32_t a = -1000; a < 6000 + leadOut; ++a) {
            const SubcodeFrame& f = run.at(a);
            // Independent CRC check on the raw bytes.
            const std::uint16_t crc = bitwiseCrc16(std::span(f.q()).first(10));
            const std::uint16_t stored = static_cast<std::uint16_t>(f.q()[10] << 8 | f.q()[11]);
            ASSERT_EQ(stored, length == 96 ? static_cast<std::uint16_t>(~crc) : crc) << a;
            ASSERT_EQ(f.adr(), 1) << a;
            if (a < -150) {
                ASSERT_EQ(f.trackNumber(), 0) << a;
                ASSERT_EQ(relativeTime(f).lba(), a + 1000) << a;
                continue;
            }
            const Place place = expectedPlace(lengths, a);
            ASSERT_EQ(f.trackNumber(), place.track) << a;
            ASSERT_EQ(f.index(), place.index) << a;
            ASSERT_EQ(relativeTime(f).lba(), place.relative) << a;
            ASSERT_EQ(absoluteTime(f).lba(), a + 150) << a;
            ASSERT_TRUE(f.checkTimeFields()) << a;
        }
    }
}

} // namespace
