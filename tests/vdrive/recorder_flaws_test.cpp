// A recorder as real ones are: the written disc stays readable until the
// eject, the audio lands shifted by the write offset, and a marginal block
// can be recorded wrong while every command answers GOOD.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "path_fixture.h"

namespace {

using namespace mmctest;

class RecorderFlaws : public ThroughBothPaths {};

constexpr int kBlock = 2352;

// A one-track session-at-once burn of `frames` blocks, closed.
void burn(Host& host, int frames)
{
    ASSERT_EQ(startSessionAtOnce(host, {frames}).sense(), "GOOD");
    ASSERT_EQ(writeAudio(host, -150, frames).sense(), "GOOD");
    ASSERT_EQ(host.synchronizeCache().sense(), "GOOD");
}

// What the host sent for the program area, shifted by `offset` samples
// with zeros where nothing was sent.
Bytes shifted(const Bytes& sent, int offset)
{
    Bytes out(sent.size(), 0);
    long long shift = 4LL * offset;
    for (long long i = 0; i < static_cast<long long>(out.size()); ++i)
        if (i - shift >= 0 && i - shift < static_cast<long long>(sent.size()))
            out[static_cast<std::size_t>(i)] = sent[static_cast<std::size_t>(i - shift)];
    return out;
}

Bytes fileBytes(const std::filesystem::path& file)
{
    std::string text = testsupport::readFile(file);
    return Bytes(text.begin(), text.end());
}

TEST_P(RecorderFlaws, TheImageRecorderReadsBackItsDiscUntilTheEject)
{
    PathDrive f(GetParam(), "medium = cd-r\nimage_recorder = yes\n");
    Host& host = *f.host;
    burn(host, 200);
    Answer toc = host.in(cdbReadToc(false, 0, 804), 804);
    ASSERT_TRUE(toc.good()) << toc.sense();
    EXPECT_EQ(toc.data.at(3), 1); // last track 1
    Answer read = host.in(cdbReadCd(0, 200), 200 * kBlock);
    ASSERT_TRUE(read.good()) << read.sense();
    EXPECT_EQ(read.data, audioFor(0, 200));
    EXPECT_EQ(host.in(cdbReadDiscInformation(34), 34).data.at(2) & 0x03, 0x02); // complete

    ASSERT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD");
    EXPECT_EQ(host.in(cdbReadDiscInformation(34), 34).data.at(2) & 0x03, 0x00); // blank
    EXPECT_EQ(host.in(cdbReadCd(0, 1), kBlock).sense(), "05/21/00");
    burn(host, 200); // the fresh blank takes the next burn
}

TEST_P(RecorderFlaws, TheWriteOffsetShiftsTheRecordedAudio)
{
    const int frames = 120;
    const Bytes sent = audioFor(0, frames);
    for (int offset : {0, 30, -30, 588, -3000, 3000}) {
        SCOPED_TRACE(offset);
        PathDrive f(GetParam(), "medium = cd-r\nwrite_offset = " + std::to_string(offset) + "\n");
        Host& host = *f.host;
        burn(host, frames);
        Bytes bin = fileBytes(f.file("disc-001.bin"));
        ASSERT_EQ(bin.size(), sent.size()); // the program area keeps its length
        EXPECT_EQ(bin, shifted(sent, offset));
        EXPECT_NE(f.report().find("write_offset = " + std::to_string(offset) + "\n"), std::string::npos);
        // The disc reads back as it was recorded.
        Answer read = host.in(cdbReadCd(0, frames), static_cast<std::size_t>(frames) * kBlock);
        ASSERT_TRUE(read.good()) << read.sense();
        EXPECT_EQ(read.data, bin);
    }
}

TEST_P(RecorderFlaws, AMarginalBlockIsRecordedWrongWithoutARefusal)
{
    struct Case {
        const char* keys;
        bool secondDiscFlawed;
    };
    const Case cases[] = {
        {"corrupt_write_lba = 40\n", false},
        {"corrupt_write_lba = 40 always\n", true},
        {"corrupt_write_lba = 40\nwrite_offset = 100\n", false}, // the block of the disc, after the shift
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        PathDrive f(GetParam(), std::string("medium = cd-r\nimage_recorder = yes\n") + c.keys);
        Host& host = *f.host;
        int offset = std::string(c.keys).find("write_offset") != std::string::npos ? 100 : 0;
        Bytes expected = shifted(audioFor(0, 100), offset);
        for (int disc = 1; disc <= 2; ++disc) {
            SCOPED_TRACE(disc);
            burn(host, 100);
            EXPECT_NE(f.report(disc).find("outcome = completed"), std::string::npos);
            EXPECT_NE(f.report(disc).find("[refusals]\ncount = 0"), std::string::npos);
            char name[32];
            std::snprintf(name, sizeof name, "disc-%03d.bin", disc);
            Bytes bin = fileBytes(f.file(name));
            ASSERT_EQ(bin.size(), expected.size());
            bool flawed = disc == 1 || c.secondDiscFlawed;
            for (std::size_t i = 0; i < bin.size(); ++i) {
                bool inBlock = i / kBlock == 40 && i % kBlock % 97 == 0;
                std::uint8_t want = flawed && inBlock ? static_cast<std::uint8_t>(~expected[i]) : expected[i];
                ASSERT_EQ(bin[i], want) << "byte " << i;
            }
            // A read-back sees the flaw: that is how a verification finds it.
            Answer read = host.in(cdbReadCd(40, 1), kBlock);
            ASSERT_TRUE(read.good());
            EXPECT_EQ(read.data != Bytes(expected.begin() + 40 * kBlock, expected.begin() + 41 * kBlock), flawed);
            ASSERT_EQ(host.none(cdbStartStop(true, false)).sense(), "GOOD");
        }
    }
}

TEST_P(RecorderFlaws, ARawWriteWithAShortLeadOutIsRecordedAsTheShortDiscItIs)
{
    PathDrive f(GetParam(), "medium = cd-r\nlead_in_start = 99:58:00\n");
    Host& host = *f.host;
    ASSERT_TRUE(host.selectWriteMode(3, 1).good());
    RawDisc disc{-300, {0}, 300, true};
    for (int lba = disc.leadInStart; lba < 300 + 75;) { // one second of lead-out instead of 90
        int n = std::min(25, 300 + 75 - lba);
        Bytes data;
        for (int k = 0; k < n; ++k) {
            Bytes block = rawBlock(disc, lba + k, false);
            data.insert(data.end(), block.begin(), block.end());
        }
        ASSERT_EQ(host.write(lba, n, data).sense(), "GOOD") << lba;
        lba += n;
    }
    EXPECT_EQ(host.synchronizeCache().sense(), "GOOD");
    EXPECT_TRUE(std::filesystem::exists(f.file("disc-001.cue")));
    EXPECT_NE(f.report().find("outcome = completed"), std::string::npos);
    EXPECT_NE(f.report().find("lead_out_blocks = 75\n"), std::string::npos);
    Answer read = host.in(cdbReadCd(0, 300), 300 * kBlock);
    ASSERT_TRUE(read.good()) << read.sense();
    EXPECT_EQ(read.data, audioFor(0, 300));
}

INSTANTIATE_TEST_SUITE_P(Paths, RecorderFlaws, testing::Values(Path::Api, Path::Aspi));

} // namespace
