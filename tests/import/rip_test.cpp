// Ripping from the virtual drive with a real drive's behaviours: the read
// offset corrected to the exact samples, an unstable sector that the drive's
// cache would hide caught and read again, a consistent misread caught by
// AccurateRip (a loopback stand-in serving records the test builds), the
// drive's offset found, FLAC files with their tags, the .cue and .log, and
// files that already exist.
#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>

#include <fstream>

#include "accuraterip_oracle.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "import/accuraterip_disc.h"
#include "import/client_identity.h"
#include "import/extract_thread.h"
#include "import/extraction_controller.h"
#include "import/import_messages.h"
#include "import/offset_finder.h"
#include "import_fixtures.h"
#include "reader_rig.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "vdrive/cue_image_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testsupport::FaultyReader;

// Three tracks of 4, 5⅓ and 4 seconds.
const std::vector<std::uint32_t> kStarts{0, 300, 700};
constexpr std::uint32_t kLeadOut = 1000;
// 1000 blocks of 588 stereo samples each (2352 bytes at 4 bytes a sample) give 588,000 samples,
// the disc bound that expectedTrack checks.
constexpr std::int64_t kDiscSamples = std::int64_t{kLeadOut} * 588;

// The block just past track i: the next track's start, or the lead-out for the last track, so
// trackEnd(0) is 300 and trackEnd(2) is 1000.
std::uint32_t trackEnd(std::size_t i)
{
    return i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
}

Bytes readFile(const fs::path& path)
{
    // A file that cannot be opened reads as no bytes, so a missing file fails the size checks
    // rather than throwing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& path)
{
    const Bytes b = readFile(path);
    return {b.begin(), b.end()};
}

// Track i as a drive with read offset `drive` gives it when the reader
// corrects `correction` samples: the disc's sample (k + correction − drive)
// where both the drive's and the reader's positions lie on the disc, else 0.
const Bytes& discAudio()
{
    // Built once and shared by all tests; sample s of the disc is bytes 4s to 4s + 3.
    static const Bytes disc = importtest::patternBlocks(0, kLeadOut);
    return disc;
}

// Worked case {0, 600} on track 2: first = 700 × 588 = 411,600 over 176,400 samples, and stream
// reaches 588,000 at k = 175,800, so the last 600 samples stay zero. For {667, 0} on track 0,
// sample = k − 667 is negative for the first 667 samples, which stay zero.
Bytes expectedTrack(std::size_t i, int drive, int correction)
{
    const Bytes& disc = discAudio();
    const std::int64_t first = std::int64_t{kStarts[i]} * 588;
    const std::int64_t samples = std::int64_t{trackEnd(i) - kStarts[i]} * 588;
    // Zero-filled, so every skipped sample is silence.
    Bytes out(static_cast<std::size_t>(samples) * 4, 0);
    for (std::int64_t k = 0; k < samples; ++k) {
        const std::int64_t stream = first + k + correction;
        const std::int64_t sample = stream - drive;
        // Both ends count: a reader position off the disc and a drive position off the disc each
        // give silence, so one check covers corrections past either end.
        if (stream < 0 || stream >= kDiscSamples || sample < 0 || sample >= kDiscSamples)
            continue;
        std::copy_n(disc.begin() + sample * 4, 4, out.begin() + k * 4);
    }
    return out;
}

// Track i straight from the pattern with no offset: what an exact rip must hold.
Bytes trueTrack(std::size_t i)
{
    return importtest::patternBlocks(kStarts[i], trackEnd(i) - kStarts[i]);
}

void put32(std::string& out, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out += static_cast<char>(v >> (8 * b));
}

// One entry of an AccurateRip record for the pattern disc: every track with
// this confidence and the checksum `pick` chooses from the true audio.
std::string recordEntry(const cdimport::AccurateRipDisc& disc, int confidence,
                        std::uint32_t (*pick)(const cdimport::AccurateRipChecksums&))
{
    // Layout: one byte with the track count, then id1, id2 and cddbId, then for each track a
    // confidence byte, the picked checksum and a zero word, every number written by put32.
    std::string out(1, static_cast<char>(kStarts.size()));
    put32(out, disc.id1);
    put32(out, disc.id2);
    put32(out, disc.cddbId);
    for (std::size_t i = 0; i < kStarts.size(); ++i) {
        // Only the low byte of confidence is stored.
        out += static_cast<char>(confidence);
        // The checksum comes from trueTrack, so a rip matches only where its audio equals the
        // pattern.
        put32(out, pick(importtest::plainChecksums(trueTrack(i), cdimport::trackPlace(i, kStarts.size()))));
        put32(out, 0);
    }
    return out;
}

// Pickers for recordEntry, choosing which of the two checksums an entry carries.
std::uint32_t v1Of(const cdimport::AccurateRipChecksums& c) { return c.v1; }
std::uint32_t v2Of(const cdimport::AccurateRipChecksums& c) { return c.v2; }

class Rip : public testing::Test {
protected:
    // Drops the old rig first, then builds a new one in a fresh folder, so each call, even inside
    // a loop, starts from clean files and a new drive. emplace_back on a deque moves no earlier
    // TempDir, so earlier folders stay where they are.
    void drive(const std::function<void(vdrive::VirtualDriveConfig&)>& adjust = {})
    {
        rig.reset();
        testsupport::TempDir* folder = &dirs.emplace_back();
        rig = std::make_unique<importtest::ReaderRig>(folder->path(), kStarts, kLeadOut, vdrive::DriveEnvironment{}, 0, adjust);
        // The TOC is read through the rig's transport, so every test works from what the virtual
        // drive reports.
        toc = cdimport::readDiscToc(rig->transport());
        ASSERT_TRUE(toc);
        out = folder->path() / "out";
    }

    // One entry per track, with the titles that name the output files One, Two and Three, artist
    // Band and album Record; tests narrow or change the job before run(). file() looks for the
    // output under DISC#ABC, matching this discId.
    cdimport::ExtractJob job()
    {
        cdimport::ExtractJob j;
        const char* titles[] = {"One", "Two", "Three"};
        for (std::size_t i = 0; i < kStarts.size(); ++i)
            j.tracks.push_back({static_cast<int>(i), kStarts[i], trackEnd(i), titles[i], "Band", "Record"});
        j.transport = &rig->transport();
        j.discId = 0xabc;
        j.tempDir = out.string() + "/";
        j.toc = toc;
        j.writeReport = true;
        // The FLAC test expects this text on the .log's Drive line.
        j.context.drive = "SONATRIX VIRTUAL CD-RW 1.0";
        // AccurateRip lookups go to the loopback server, which answers with whatever a test queues
        // through addAnswer.
        j.accurateRipServer.url = "http://" + server.hostAndPort() + "/accuraterip";
        return j;
    }

    int run(const cdimport::ExtractJob& j)
    {
        // New notifiers for each run, so logLines and summary see only this run's messages and not
        // a previous case's.
        progress = std::make_unique<base::RecordingNotifier>();
        log = std::make_unique<base::RecordingNotifier>();
        cdimport::ExtractThread thread(j, {texts, *progress, nullptr, log.get(), base::makeSystemPacer()}, cancel);
        // The job's result: 0 for success, and -1 where a test expects the rip to fail.
        return thread.run();
    }

    // All output lands in out/DISC#ABC; file("") names that folder itself.
    fs::path file(const std::string& name) const { return out / "DISC#ABC" / name; }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        for (const auto& m : log->messages())
            lines.push_back(m.text);
        return lines;
    }

    std::optional<cdimport::RipSummary> summary() const
    {
        // The last kMsgRipVerified message wins; std::any_cast throws if its payload is not a
        // RipSummary.
        const auto m = progress->messagesWithId(cdimport::kMsgRipVerified);
        if (m.empty())
            return std::nullopt;
        return std::any_cast<cdimport::RipSummary>(m.back().payload);
    }

    // Dereferences without checking, so drive() must have read a TOC that gives an AccurateRip
    // disc before this is called.
    cdimport::AccurateRipDisc arDisc() const { return *cdimport::accurateRipDisc(*toc); }

    // Holds every folder drive() made until the test ends, so files of earlier cases stay on disk
    // while later ones run.
    std::deque<testsupport::TempDir> dirs;
    std::unique_ptr<importtest::ReaderRig> rig;
    std::optional<cdimport::DiscToc> toc;
    fs::path out;
    testsupport::LoopbackHttpServer server;
    base::TextLookup texts;
    // Set from the start, so logLines and summary work before the first run.
    std::unique_ptr<base::RecordingNotifier> progress = std::make_unique<base::RecordingNotifier>();
    std::unique_ptr<base::RecordingNotifier> log = std::make_unique<base::RecordingNotifier>();
    base::ManualResetEvent cancel;
};

TEST_F(Rip, TheReadOffsetIsCorrectedToTheExactSamples)
{
    const struct {
        int driveOffset;
        int correction;
    } cases[] = {
        {48, 48},   // a drive of the lists' +48: exact audio
        {-30, -30}, // a negative offset: the samples come from the block before
        {0, 600},   // more than a block later: the last track ends in silence past the lead-out
        {0, -700},  // earlier: the first track starts with silence before the disc
        {667, 0},   // no correction on an offset drive: shifted audio, as the drive gives it
    };
    // Each case gets its own drive with its read offset, while the job's readOffset is the
    // reader's correction. Worked case {-30, -30}: stream = first + k − 30 and sample = stream +
    // 30 = first + k, the true audio.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driveOffset << " " << c.correction);
        drive([&](vdrive::VirtualDriveConfig& config) { config.readOffset = c.driveOffset; });
        auto j = job();
        j.readOffset = c.correction;
        ASSERT_EQ(run(j), 0);
        const char* names[] = {"One.wav", "Two.wav", "Three.wav"};
        for (std::size_t i = 0; i < kStarts.size(); ++i) {
            const Bytes bytes = readFile(file(names[i]));
            const Bytes expected = expectedTrack(i, c.driveOffset, c.correction);
            // 44 bytes of WAV header precede the samples, so size and content are checked past
            // them.
            ASSERT_EQ(bytes.size(), 44 + expected.size()) << names[i];
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44)) << names[i];
        }
    }
}

TEST_F(Rip, AnUnstableSectorThatTheCacheWouldHideIsReadAgain)
{
    // The drive caches 64 KB and misreads block 320 once. Reading it twice
    // back to back takes the second read from the cache: the wrong bytes agree
    // with themselves. Knowing the cache, the second pass reads the disc.
    const struct {
        int cacheSetting;
        bool exact;
        int rereadRuns;
    } cases[] = {{0, false, 0}, {64, true, 1}};
    // Cache 0: the reader's second read comes from the cache and agrees with the misread, so the
    // track differs and no run is read again. Cache 64: the reader reads past the cache, sees the
    // disagreement and reads 1 run again, giving exact audio.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheSetting);
        drive([](vdrive::VirtualDriveConfig& config) {
            config.readCacheKb = 64;
            config.faults.unstableRead = vdrive::UnstableRead{320, 1, false};
        });
        auto j = job();
        // Only track 2, which holds block 320 (blocks 300 to 699).
        j.tracks = {j.tracks[1]};
        j.secure = true;
        j.cacheKilobytes = c.cacheSetting;
        ASSERT_EQ(run(j), 0);
        const Bytes bytes = readFile(file("Two.wav"));
        const Bytes expected = trueTrack(1);
        ASSERT_EQ(bytes.size(), 44 + expected.size());
        EXPECT_EQ(std::equal(expected.begin(), expected.end(), bytes.begin() + 44), c.exact);
        // The first log line carries the re-read count, and the .log's Secure re-reads line must
        // agree with it.
        EXPECT_NE(logLines().at(0).find("(" + std::to_string(c.rereadRuns) + " runs read again)"), std::string::npos)
            << logLines().at(0);
        const std::string report = readText(file("Record.log"));
        EXPECT_NE(report.find("Secure re-reads: " + std::to_string(c.rereadRuns) + " runs"), std::string::npos);
    }
}

TEST_F(Rip, C2PointersMakeAFlaggedRunReadAgain)
{
    // The reader does not know the drive's cache: without C2 the misread of
    // block 320 agrees with its cached copy. With C2 the drive's error flags
    // (cached with the bytes) refuse it: the rip fails naming the block
    // rather than keep wrong audio. Knowing the cache as well, the block is
    // read again from the disc and the track is exact.
    const struct {
        bool useC2;
        int cacheSetting;
        int result;
        bool exact;
    } cases[] = {{false, 0, 0, false}, {true, 0, -1, false}, {true, 64, 0, true}};
    // result is the value run() must return; exact is only checked when that value is 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useC2 << " " << c.cacheSetting);
        drive([](vdrive::VirtualDriveConfig& config) {
            config.readCacheKb = 64;
            config.faults.unstableRead = vdrive::UnstableRead{320, 1, false};
        });
        auto j = job();
        j.tracks = {j.tracks[1]};
        j.secure = true;
        j.useC2 = c.useC2;
        j.cacheKilobytes = c.cacheSetting;
        ASSERT_EQ(run(j), c.result);
        // On failure no Two.wav may remain, not even a partial one, and the reason names both the
        // block and the 16 reads.
        if (c.result != 0) {
            EXPECT_EQ(logLines().at(0), "Track 02: no two of 16 reads of block 320 agreed.");
            EXPECT_FALSE(fs::exists(file("Two.wav")));
            continue;
        }
        const Bytes bytes = readFile(file("Two.wav"));
        const Bytes expected = trueTrack(1);
        ASSERT_EQ(bytes.size(), 44 + expected.size());
        EXPECT_EQ(std::equal(expected.begin(), expected.end(), bytes.begin() + 44), c.exact);
    }
}

TEST_F(Rip, AConsistentMisreadIsCaughtByAccurateRip)
{
    // Block 350 reads wrong the same way every time: secure mode cannot see
    // it; the track's checksum does not match the database's.
    drive([](vdrive::VirtualDriveConfig& config) {
        config.readCacheKb = 64;
        // Block 350 lies in track 2 only, so tracks 1 and 3 must still match.
        config.faults.corruptRead = vdrive::BlockFault{350, vdrive::Repeat::Always};
    });
    // Two pressings: one submitted with v1, one with v2 checksums.
    server.addAnswer(testsupport::HttpAnswer::ok(recordEntry(arDisc(), 3, v1Of) + recordEntry(arDisc(), 9, v2Of),
                                                 "application/octet-stream"));
    auto j = job();
    j.secure = true;
    j.cacheKilobytes = 64;
    j.accurateRip = true;
    ASSERT_EQ(run(j), 0);

    // The record holds confidence 3 with v1 checksums and confidence 9 with v2; the matching
    // tracks are expected to report confidence 9 and v2, the second entry.
    const std::vector<std::string> verdicts{"Track 01: accurately ripped (confidence 9, v2)",
                                            "Track 02: not accurate (mismatch)",
                                            "Track 03: accurately ripped (confidence 9, v2)"};
    const std::string summaryLine =
        "AccurateRip: 2 of 3 tracks accurately ripped, 1 not accurate, 0 not in database.";
    const auto lines = logLines();
    for (const std::string& line : verdicts)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The summary is the last log line, after every track's verdict.
    EXPECT_EQ(lines.back(), summaryLine);
    ASSERT_TRUE(summary());
    EXPECT_EQ(summary()->accurate, 2);
    EXPECT_EQ(summary()->mismatched, 1);
    EXPECT_TRUE(summary()->verified);
    // The files stay; the .log says why.
    EXPECT_TRUE(fs::exists(file("Two.wav")));
    const std::string report = readText(file("Record.log"));
    for (const std::string& line : verdicts)
        EXPECT_NE(report.find(line), std::string::npos) << line;
    EXPECT_NE(report.find(summaryLine), std::string::npos);

    // The lookup must have reached the server within 5 seconds.
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    const auto d = arDisc();
    char path[96];
    // Expected request path: three folders from id1's lowest three hex digits, lowest first, then
    // the file name with id1, id2 and cddbId as 8-digit hex; id1 0x1234 would give /4/3/2/. rfind
    // at 0 checks it as a prefix of the request line.
    std::snprintf(path, sizeof path, "GET /accuraterip/%x/%x/%x/dBAR-003-%08x-%08x-%08x.bin HTTP/1.1", d.id1 & 15,
                  d.id1 >> 4 & 15, d.id1 >> 8 & 15, d.id1, d.id2, d.cddbId);
    EXPECT_EQ(server.requests()[0].rfind(path, 0), 0u) << server.requests()[0];
}

TEST_F(Rip, ADiscTheDatabaseLacksOrARecordThatDoesNotParse)
{
    // One drive for all cases: arDisc() in the case table needs its TOC, and every case writes
    // into the same folder.
    drive();
    const struct {
        const char* what;
        testsupport::HttpAnswer answer;
        std::vector<std::string> lines;
        bool verified;
        int notInDatabase;
    } cases[] = {
        {"absent", testsupport::HttpAnswer::raw("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"),
         {"Track 01: not in database", "Track 03: not in database",
          "AccurateRip: 0 of 3 tracks accurately ripped, 0 not accurate, 3 not in database."},
         true, 3},
        {"malformed", testsupport::HttpAnswer::ok(recordEntry(arDisc(), 1, v2Of).substr(0, 20)),
         {"AccurateRip: the disc's record could not be read."}, false, 0},
        {"server error", testsupport::HttpAnswer::raw("HTTP/1.0 503 Busy\r\nContent-Length: 0\r\n\r\n"),
         {"AccurateRip: the server answered: HTTP/1.0 503 Busy"}, false, 0},
    };
    // The malformed record is cut to 20 bytes: 13 bytes of count and ids, then 7 of the 9 bytes of
    // track 1's entry. A 404 counts as not in database and leaves the rip verified; the cut record
    // and the 503 leave it unverified with no track counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.addAnswer(c.answer);
        auto j = job();
        j.accurateRip = true;
        // Overwrite, because every case writes the same files into the one folder.
        j.existingFiles = cdimport::ExistingFile::Overwrite;
        ASSERT_EQ(run(j), 0);
        const auto lines = logLines();
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        ASSERT_TRUE(summary());
        EXPECT_EQ(summary()->verified, c.verified);
        EXPECT_EQ(summary()->notInDatabase, c.notInDatabase);
        // None of these answers may produce a mismatch.
        EXPECT_EQ(summary()->mismatched, 0);
    }
}

TEST_F(Rip, TheOffsetFinderFindsADrivesPlus48)
{
    drive([](vdrive::VirtualDriveConfig& config) { config.readOffset = 48; });
    // One entry with v1 checksums of the true audio at confidence 4.
    server.addAnswer(testsupport::HttpAnswer::ok(recordEntry(arDisc(), 4, v1Of)));
    cdimport::AccurateRipServer ar;
    ar.url = "http://" + server.hostAndPort() + "/accuraterip/";
    const cdimport::OffsetSearch search = cdimport::findDriveOffset(rig->transport(), *toc, ar);
    ASSERT_EQ(search.outcome, cdimport::OffsetSearch::Outcome::Found);
    // The drive's +48 is found with all 3 tracks matched; the confidence of 12 equals 4 for each
    // of the 3 tracks.
    EXPECT_EQ(search.finding->offset, 48);
    EXPECT_EQ(search.finding->tracksMatched, 3);
    EXPECT_EQ(search.finding->confidence, 12);
    // Each track read once: its blocks and ±3,000 samples (6 blocks) around it.
    std::uint32_t blocksRead = 0;
    for (const FaultyReader::Read& r : rig->faults().reads)
        blocksRead += r.blocks;
    // The bound is the 1000 disc blocks plus 7 blocks on each side of each of the 3 tracks, one
    // more than the 6 that 3,000 samples span: 1042 in all.
    EXPECT_LE(blocksRead, kLeadOut + 3 * 2 * 7);

    // A disc the database lacks: nothing is read.
    server.addAnswer(testsupport::HttpAnswer::raw("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    // Reads are cleared so the next check sees only the second search, which may read nothing when
    // the database has no record.
    rig->faults().reads.clear();
    EXPECT_EQ(cdimport::findDriveOffset(rig->transport(), *toc, ar).outcome,
              cdimport::OffsetSearch::Outcome::NotInDatabase);
    EXPECT_TRUE(rig->faults().reads.empty());
}

// libFLAC decoding a file into 16-bit little-endian stereo bytes.
Bytes decodeFlac(const fs::path& path)
{
    struct State {
        Bytes pcm;
    } state;
    // Decodes the whole file through callbacks into state.pcm; no metadata callback is given.
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[],
                    void* data) {
        auto* s = static_cast<State*>(data);
        // For each sample of the frame, left then right, only the low two bytes are kept, low byte
        // first: 16-bit stereo in the same byte order as the pattern blocks.
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned ch = 0; ch < 2; ++ch) {
                s->pcm.push_back(static_cast<std::uint8_t>(buffer[ch][i]));
                s->pcm.push_back(static_cast<std::uint8_t>(buffer[ch][i] >> 8));
            }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // Decoding errors are ignored here; the result of process_until_end_of_stream is what the test
    // checks.
    auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    EXPECT_EQ(FLAC__stream_decoder_init_file(decoder, path.c_str(), write, nullptr, error, &state),
              FLAC__STREAM_DECODER_INIT_STATUS_OK);
    EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(decoder));
    FLAC__stream_decoder_delete(decoder);
    return state.pcm;
}

TEST_F(Rip, FlacFilesDecodeToTheDiscWithTheirTagsAndTheCueListsThem)
{
    drive();
    auto j = job();
    j.format = cdimport::TrackFormat::Flac;
    j.context.musicBrainzId = "mb-id";
    ASSERT_EQ(run(j), 0);
    const char* names[] = {"One.flac", "Two.flac", "Three.flac"};
    // Each file decodes to exactly its track's pattern audio, so encoding loses nothing and the
    // default correction shifts nothing.
    for (std::size_t i = 0; i < kStarts.size(); ++i)
        EXPECT_EQ(decodeFlac(file(names[i])), trueTrack(i)) << names[i];

    FLAC__StreamMetadata* tags = nullptr;
    ASSERT_TRUE(FLAC__metadata_get_tags(file("Two.flac").c_str(), &tags));
    std::vector<std::string> comments;
    // Every vorbis comment in stored order, as text of its stored length.
    for (FLAC__uint32 k = 0; k < tags->data.vorbis_comment.num_comments; ++k) {
        const auto& e = tags->data.vorbis_comment.comments[k];
        comments.emplace_back(reinterpret_cast<const char*>(e.entry), e.length);
    }
    FLAC__metadata_object_delete(tags);
    char cddb[32];
    std::snprintf(cddb, sizeof cddb, "CDDB=%08x", arDisc().cddbId);
    // The CDDB tag is in lowercase hex, while the cue's REM DISCID below uses uppercase.
    EXPECT_EQ(comments, (std::vector<std::string>{"TITLE=Two", "ARTIST=Band", "ALBUM=Record", "TRACKNUMBER=2",
                                                  "TRACKTOTAL=3", cddb, "MUSICBRAINZ_DISCID=mb-id"}));

    char id[16];
    std::snprintf(id, sizeof id, "%08X", arDisc().cddbId);
    // Each track has its own file, so each INDEX 01 is at 00:00:00 of its file.
    EXPECT_EQ(readText(file("Record.cue")),
              "REM DISCID " + std::string(id) + "\nREM COMMENT \"" + cdimport::cddbClientText() + "\"\n"
              "PERFORMER \"Band\"\nTITLE \"Record\"\n"
              "FILE \"One.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Band\"\n    INDEX 01 00:00:00\n"
              "FILE \"Two.flac\" WAVE\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    PERFORMER \"Band\"\n    INDEX 01 00:00:00\n"
              "FILE \"Three.flac\" WAVE\n  TRACK 03 AUDIO\n    TITLE \"Three\"\n    PERFORMER \"Band\"\n    INDEX 01 00:00:00\n");
    const std::string report = readText(file("Record.log"));
    for (const char* line : {"Drive: SONATRIX VIRTUAL CD-RW 1.0\n", "Read offset correction: +0 samples\n",
                             "Format: FLAC\n", "  File: Two.flac\n", "Done: 3 of 3 tracks written.\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

TEST_F(Rip, TheCueCarriesTheCatalogTheIsrcsAndThePregapsOfTheDisc)
{
    // The same audio with a catalog number, two ISRCs and a 1-second pre-gap
    // before track 2 (index 0 from block 225).
    drive([](vdrive::VirtualDriveConfig& config) {
        // Written next to the disc.bin that writePatternDisc made, so the new cue reuses its
        // audio, and replacing config.medium.image after the defaults makes the drive load it.
        // INDEX 00 00:03:00 is block 3 × 75 = 225, INDEX 01 00:04:00 is block 300, and 00:09:25 is
        // block 700.
        const fs::path cue = config.medium.image.parent_path() / "extras.cue";
        testsupport::writeFile(cue, "CATALOG 1234567890123\nFILE \"disc.bin\" BINARY\n"
                                    "  TRACK 01 AUDIO\n    ISRC USABC1234567\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 00 00:03:00\n    INDEX 01 00:04:00\n"
                                    "  TRACK 03 AUDIO\n    ISRC GBXYZ7654321\n    INDEX 01 00:09:25\n");
        config.medium.image = cue;
    });
    ASSERT_EQ(run(job()), 0);
    const std::string cue = readText(file("Record.cue"));
    // Compared from CATALOG on, skipping the header lines that the FLAC test checks.
    const std::string tracks = cue.substr(cue.find("CATALOG"));
    // Track 2's pre-gap (blocks 225 to 299) stays at the end of One.wav, so its INDEX 00 sits
    // under One.wav at 00:03:00 and Two.wav opens with INDEX 01.
    EXPECT_EQ(tracks, "CATALOG 1234567890123\n"
                      "FILE \"One.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Band\"\n"
                      "    ISRC USABC1234567\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    PERFORMER \"Band\"\n    INDEX 00 00:03:00\n"
                      "FILE \"Two.wav\" WAVE\n    INDEX 01 00:00:00\n"
                      "FILE \"Three.wav\" WAVE\n  TRACK 03 AUDIO\n    TITLE \"Three\"\n    PERFORMER \"Band\"\n"
                      "    ISRC GBXYZ7654321\n    INDEX 01 00:00:00\n");

    // The drive's own cue reader takes the rip for the disc it came from.
    const vdrive::ImageLoad load = vdrive::loadCueImage(file("Record.cue"));
    // Loading the written cue back checks that the starts, the pre-gap and the ISRCs survive the
    // round trip; tracks without a pre-gap have pregapStart equal to start.
    ASSERT_TRUE(load.image) << (load.error ? load.error->argument : "");
    const vdrive::DiscLayout& layout = load.image->layout;
    EXPECT_EQ(layout.catalog, "1234567890123");
    EXPECT_EQ(layout.title, "Record");
    EXPECT_EQ(layout.leadOut, static_cast<int>(kLeadOut));
    ASSERT_EQ(layout.tracks.size(), 3u);
    const int starts[] = {0, 300, 700};
    const int pregaps[] = {0, 225, 700};
    const char* isrcs[] = {"USABC1234567", "", "GBXYZ7654321"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.tracks[i].start, starts[i]) << i;
        EXPECT_EQ(layout.tracks[i].pregapStart, pregaps[i]) << i;
        EXPECT_EQ(layout.tracks[i].isrc, isrcs[i]) << i;
    }
    EXPECT_EQ(layout.tracks[1].title, "Two");

    // Track 1 not extracted: track 2's pre-gap has no file to lie in.
    auto j = job();
    // With track 1 left out, Two.wav starts its own FILE with TRACK 02, and the pre-gap has no
    // INDEX 00.
    j.tracks.erase(j.tracks.begin());
    j.existingFiles = cdimport::ExistingFile::Overwrite;
    ASSERT_EQ(run(j), 0);
    EXPECT_NE(readText(file("Record.cue")).find("FILE \"Two.wav\" WAVE\n  TRACK 02 AUDIO\n"), std::string::npos);
}

TEST(HiddenTrack, AudioBeforeTrackOneIsTrackZeroUnlessItIsSilence)
{
    // A disc whose track 1 starts at block 30 (a pre-gap longer than the
    // lead-in's two seconds), served by a scripted reader: blocks 0-29 hold
    // audio on one disc and silence on the other.
    for (const bool silence : {false, true}) {
        SCOPED_TRACE(silence);
        // Track 1 at block 30 and track 2 at 300, with the lead-out at 400 in the tocResponse
        // call.
        const std::vector<importtest::TrackSpec> tracks{{1, 30}, {2, 300}};
        auto reader = std::make_unique<importtest::ScriptedReader>(
            [&](std::span<const std::uint8_t> cdb, std::span<std::uint8_t> dataIn) {
                // READ TOC (0x43) in format 0 gets the TOC; bit 0x02 of byte 1 asks for MSF
                // addresses.
                if (cdb[0] == 0x43 && (cdb[2] & 0x0F) == 0) {
                    const Bytes toc = importtest::tocResponse(tracks, 400, (cdb[1] & 0x02) != 0);
                    std::copy_n(toc.begin(), std::min(toc.size(), dataIn.size()), dataIn.begin());
                    return device::kSendGood;
                }
                // Only READ CD (0xBE) with byte 10 zero, meaning no sub-channel data, is served.
                if (cdb[0] != 0xBE || cdb[10] != 0)
                    return device::kSendCheckCondition; // no sub-channel here
                // The start block comes from bytes 2 to 5 and the block count from bytes 6 to 8,
                // both big-endian as READ CD lays them out.
                const std::uint32_t lba = std::uint32_t{cdb[2]} << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5];
                const std::uint32_t count = std::uint32_t{cdb[6]} << 16 | cdb[7] << 8 | cdb[8];
                Bytes audio = importtest::patternBlocks(lba, count);
                // On the silent disc only the requested blocks below 30 are zeroed; blocks from 30
                // on keep the pattern.
                for (std::uint32_t b = lba; b < lba + count && silence && b < 30; ++b)
                    std::fill_n(audio.begin() + (b - lba) * 2352, 2352, 0);
                std::copy_n(audio.begin(), std::min(audio.size(), dataIn.size()), dataIn.begin());
                return device::kSendGood;
            });
        const auto toc = cdimport::readDiscToc(*reader);
        ASSERT_TRUE(toc);
        testsupport::TempDir dir;
        cdimport::ExtractJob j;
        // Only track 1, blocks 30 to 300; finding the blocks before it is left to the extraction.
        j.tracks.push_back({0, 30, 300, "One", "Band", "Record"});
        j.transport = reader.get();
        j.discId = 0xabc;
        j.tempDir = (dir.path() / "out").string();
        j.toc = toc;
        j.writeReport = true;
        base::TextLookup texts;
        base::RecordingNotifier progress, log, mainWindow;
        base::ManualResetEvent cancel;
        cdimport::ExtractThread thread(j, {texts, progress, &mainWindow, &log, base::makeSystemPacer()}, cancel);
        ASSERT_EQ(thread.run(), 0);
        const fs::path folder = dir.path() / "out" / "DISC#ABC";
        // Track 00.wav exists only when blocks 0 to 29 hold audio, and the main window then gets
        // one message more.
        EXPECT_EQ(fs::exists(folder / "Track 00.wav"), !silence);
        EXPECT_EQ(mainWindow.messages().size(), silence ? 1u : 2u);
        // The last progress message carries 1000 whether or not the hidden track was ripped.
        EXPECT_EQ(progress.messagesWithId(cdimport::kMsgExtractProgress).back().wParam, 1000);
        const std::string cue = readText(folder / "Record.cue");
        if (silence) {
            EXPECT_NE(cue.find("FILE \"One.wav\" WAVE\n  TRACK 01 AUDIO\n"), std::string::npos) << cue;
            continue;
        }
        const Bytes bytes = readFile(folder / "Track 00.wav");
        const Bytes expected = importtest::patternBlocks(0, 30);
        ASSERT_EQ(bytes.size(), 44 + expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));
        // The hidden audio becomes track 1's INDEX 00 at the start of Track 00.wav, with track 1
        // itself at INDEX 01 of One.wav.
        EXPECT_NE(cue.find("FILE \"Track 00.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Band\"\n"
                           "    INDEX 00 00:00:00\nFILE \"One.wav\" WAVE\n    INDEX 01 00:00:00\n"),
                  std::string::npos) << cue;
    }
}

// Files that exist before the extraction, through the dialog's rules.
class ExistingFiles : public Rip, public base::ViewObserver<cdimport::ExtractionView> {
protected:
    void viewChanged(const cdimport::ExtractionView&) override {}
    // Records whether the view closed accepted; extract() waits for this.
    void closeView(bool accepted) override { closed = accepted; }

    // Runs the controller as the dialog would: start it, then dispatch its messages 10 ms at a
    // time until the view closes or 30 seconds pass, then keep the final state.
    void extract(cdimport::ExtractJob j, base::Prompter& prompter)
    {
        // Cleared first, so a close from an earlier case does not end this wait at once.
        closed.reset();
        base::MessageQueue messages;
        base::RecordingNotifier mainWindow;
        cdimport::ExtractionController c(std::move(j), {texts, prompter, messages, &mainWindow, log.get()});
        c.setObserver(this);
        c.start();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!closed && std::chrono::steady_clock::now() < deadline)
            messages.dispatch([&](const base::Message& m) { c.handle(m); }, 10ms);
        ASSERT_TRUE(closed.has_value());
        state = c.state();
    }

    std::optional<bool> closed;
    cdimport::ExtractionController::State state{};
};

TEST_F(ExistingFiles, AreNeverTruncated)
{
    using A = base::Answer;
    using Rule = cdimport::ExistingFile;
    const Bytes two = trueTrack(1);
    const struct {
        const char* what;
        Rule rule;
        std::vector<A> answers;
        const char* written;  // the new file's name; nullptr: none
        bool oldKept;
    } cases[] = {
        {"overwrite", Rule::Ask, {A::Yes}, "Two.wav", false},
        {"keep both", Rule::Ask, {A::No}, "Two (3).wav", true}, // " (2)" is taken too
        {"skip", Rule::Ask, {A::Cancel}, nullptr, true},
        {"refused (command line)", Rule::Refuse, {}, nullptr, true},
        {"--overwrite", Rule::Overwrite, {}, "Two.wav", false},
    };
    // Each case starts with Two.wav and Two (2).wav present; Two (2).wav must never change, and
    // only Yes or --overwrite may replace Two.wav.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive();
        fs::create_directories(file(""));
        testsupport::writeFile(file("Two.wav"), "an earlier rip");
        testsupport::writeFile(file("Two (2).wav"), "another");
        auto j = job();
        j.tracks = {j.tracks[1]};
        j.existingFiles = c.rule;
        base::ScriptedPrompter prompter(c.answers, A::Ok);
        extract(j, prompter);
        EXPECT_EQ(readText(file("Two (2).wav")), "another");
        EXPECT_EQ(readText(file("Two.wav")) == "an earlier rip", c.oldKept);
        if (c.written) {
            const Bytes bytes = readFile(file(c.written));
            ASSERT_EQ(bytes.size(), 44 + two.size());
            EXPECT_TRUE(std::equal(two.begin(), two.end(), bytes.begin() + 44));
        }
        const auto asked = prompter.asked();
        // Ask puts one Yes/No/Cancel question that starts with the existing file's full path.
        if (c.rule == Rule::Ask) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].buttons, base::Buttons::YesNoCancel);
            EXPECT_EQ(asked[0].text.rfind(file("Two.wav").string() + " already exists.", 0), 0u);
        }
        // Refuse fails the whole extraction before any audio is read, and shows one message
        // telling how to overwrite.
        if (c.rule == Rule::Refuse) {
            EXPECT_EQ(state, cdimport::ExtractionController::State::Failed);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].text, file("Two.wav").string() + " already exists; --overwrite replaces it.");
            EXPECT_TRUE(rig->faults().reads.empty());
        }
        // No .part file may remain in the folder, whichever way the case ended.
        for (const auto& entry : fs::directory_iterator(file("")))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

} // namespace
