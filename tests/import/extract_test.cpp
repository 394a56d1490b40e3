// Extraction to WAVE files from the virtual drive: exact samples, the reads
// the reader sees, file names, free space, write and read failures, cancel,
// secure mode and the progress dialog's rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "import/extract_thread.h"
#include "import/extraction_controller.h"
#include "import/import_messages.h"
#include "import/track_file_names.h"
#include "layout/add_request.h"
#include "layout/layout_messages.h"
#include "reader_rig.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::FaultyReader;
using importtest::kBlockBytes;
using importtest::patternBlocks;

// The test disc: track 1 [0, 5), track 2 [5, 150), track 3 [150, 175).
const std::vector<std::uint32_t> kStarts{0, 5, 150};
constexpr std::uint32_t kLeadOut = 175;
// The disc ID names the output folder in uppercase hex: 0x1a2b3c gives DISC#1A2B3C.
constexpr std::uint32_t kDiscId = 0x1a2b3c;

// CRC-32 (IEEE, reflected), bit by bit.
std::uint32_t crc32Of(const std::vector<std::uint8_t>& bytes)
{
    // The CRC starts from all ones and is complemented at the end. For each byte it makes eight
    // right shifts; 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise,
    // so the polynomial is XORed in only then. The checksum must equal the one the thread writes
    // to the log.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Reads the whole file as bytes. A missing file gives an empty vector, which then fails the size
// checks.
std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian 32-bit value, the byte order of WAVE header fields. There is no bounds
// check, so callers use offsets inside the 44-byte header.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16
        | std::uint32_t{b[at + 3]} << 24;
}

// A clock that moves 5 seconds on every reading.
class SteppingClock final : public base::Pacer {
public:
    // Every call to now moves the time 5 s, whoever calls. readings_ is mutable and atomic so the
    // const now can count from any thread. The final elapsed times in these tests are therefore 5
    // s times the number of readings.
    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(5000 * ++readings_); }
    // pause never waits; it only reports whether stop is set.
    bool pause(std::chrono::milliseconds, const base::ManualResetEvent* stop) override { return stop && stop->isSet(); }

private:
    mutable std::atomic<int> readings_{0};
};

// A WAVE file that takes only so many bytes of audio, like a full disk.
class FullDiskFile final : public cdimport::WaveTrackFile {
public:
    // Wraps a real WAVE file and refuses any append larger than the room left, without writing any
    // part of it. error() gives the reason the thread puts into its error text.
    FullDiskFile(std::unique_ptr<cdimport::WaveTrackFile> file, std::size_t room) : file_(std::move(file)), room_(room) {}
    bool append(std::span<const std::uint8_t> audio) override
    {
        if (audio.size() > room_)
            return false;
        room_ -= audio.size();
        return file_->append(audio);
    }
    bool finish() override { return file_->finish(); }
    std::string error() const override { return "No space left on device"; }

private:
    std::unique_ptr<cdimport::WaveTrackFile> file_;
    std::size_t room_;
};

class Extraction : public testing::Test {
protected:
    // Builds a job for the given zero-based rows, each track running from its start to the next
    // start or to the lead-out. The default titles repeat "Song" so that two tracks compete for
    // one file name. tempDir ends in "//" to check that the folder is joined with a single
    // separator.
    cdimport::ExtractJob job(std::vector<int> rows, std::vector<std::string> titles = {"Intro", "Song", "Song"})
    {
        cdimport::ExtractJob j;
        for (int row : rows) {
            const auto i = static_cast<std::size_t>(row);
            const std::uint32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
            j.tracks.push_back({row, kStarts[i], end, titles[i], "Band", "Record"});
        }
        j.transport = &rig.transport();
        j.discId = kDiscId;
        j.tempDir = (dir.path() / "temp").string() + "//";
        return j;
    }

    // thread.run() is called directly, so the extraction finishes before run returns. The tests
    // read 0 as success and -1 as failure or cancel.
    int run(const cdimport::ExtractJob& j)
    {
        cdimport::ExtractThread thread(j, {texts, progress, &mainWindow, &log, clock}, cancel);
        return thread.run();
    }

    fs::path folder() const { return dir.path() / "temp" / "DISC#1A2B3C"; }

    // The files handed to the main window for queuing, in order, each taken from the payload of a
    // queue message.
    std::vector<layout::AddRequest> added() const
    {
        std::vector<layout::AddRequest> out;
        for (const auto& m : mainWindow.messagesWithId(layout::kMsgQueueExtractedFile))
            out.push_back(std::any_cast<layout::AddRequest>(m.payload));
        return out;
    }

    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        for (const auto& m : progress.messagesWithId(cdimport::kMsgExtractError))
            out.push_back(m.text);
        return out;
    }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> out;
        for (const auto& m : log.messages())
            out.push_back(m.text);
        return out;
    }

    // A track that failed or was cancelled leaves neither its file nor its
    // part file behind.
    static void expectNoFile(const fs::path& path)
    {
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_FALSE(fs::exists(path.string() + ".part")) << path;
    }

    testsupport::TempDir dir;
    // A rig over the same three tracks. Its faults() records every read and can refuse or corrupt
    // blocks.
    importtest::ReaderRig rig{dir.path(), kStarts, kLeadOut};
    base::TextLookup texts;
    base::RecordingNotifier progress, mainWindow, log;
    base::ManualResetEvent cancel;
    std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();
};

// Each file must be the 44-byte header from cdWaveHeader followed by exactly the rig's pattern
// blocks for its span. The two "Song" titles become "Song.wav" and "Song (2).wav". The log gets
// one line per track, with the CRC32 of the audio data alone.
TEST_F(Extraction, EveryTrackGivesTheImageSectorsExactly)
{
    ASSERT_EQ(run(job({0, 1, 2})), 0);

    const std::vector<fs::path> files{folder() / "Intro.wav", folder() / "Song.wav", folder() / "Song (2).wav"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const std::uint32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
        const auto expected = patternBlocks(kStarts[i], end - kStarts[i]);
        const auto bytes = readFile(files[i]);
        ASSERT_EQ(bytes.size(), 44 + expected.size());
        const auto header = cdimport::cdWaveHeader(static_cast<std::uint32_t>(expected.size()));
        EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));
        char line[512];
        std::snprintf(line, sizeof line, "Track %02zu: %s  CRC32 %08X", i + 1, files[i].c_str(), crc32Of(expected));
        EXPECT_EQ(logLines().at(i), line);
    }
    // The 25-block track: 58,800 data bytes, RIFF size 58,836.
    const auto last = readFile(files[2]);
    // Offset 40 holds the data size, 58,800 / 25 = 2,352 bytes per block. Offset 4 holds the RIFF
    // size, which is 36 bytes more: the rest of the header after that field.
    EXPECT_EQ(le32(last, 40), 58800u);
    EXPECT_EQ(le32(last, 4), 58836u);

    const auto requests = added();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].path, files[i].string());
        EXPECT_EQ(requests[i].artist, "Band");
        EXPECT_EQ(requests[i].album, "Record");
        EXPECT_TRUE(requests[i].checked);
        EXPECT_EQ(requests[i].origin, layout::AddOrigin::Extraction);
    }
    const auto messages = progress.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().id, cdimport::kMsgExtractTrackStarted);
    EXPECT_EQ(messages.front().text, "Intro");
    EXPECT_EQ(messages.back().id, cdimport::kMsgExtractFinished);
    // One progress step for each run of at most 10 blocks. wParam is the share of all selected
    // blocks in tenths of a percent: 5 × 1000 / 175 = 28.6, shown as 29. The last lParam, 95,000
    // ms, is the 19th reading of the stepping clock.
    const auto steps = progress.messagesWithId(cdimport::kMsgExtractProgress);
    ASSERT_EQ(steps.size(), 19u); // 1 + 15 + 3 runs
    EXPECT_EQ(steps.front().wParam, 29); // 5 of 175 blocks, rounded
    EXPECT_EQ(steps.back().wParam, 1000);
    EXPECT_EQ(steps.back().lParam, 19 * 5000);
}

// Before each track the reader is warmed up with one run that starts 10 blocks earlier, held at 0
// at the disc start. Track 2 warms up from 0, then reads 5 to 145 in tens and a last run of 5.
// Track 3 warms up from 140.
TEST_F(Extraction, WarmUpBeforeEachTrackThenRunsOfTenBlocks)
{
    ASSERT_EQ(run(job({1, 2})), 0);
    const auto& reads = rig.faults().reads;
    ASSERT_EQ(reads.size(), 1 + 15 + 1 + 3u);
    EXPECT_EQ(reads[0], (FaultyReader::Read{0, 10}));   // track 2 starts at block 5: from 0
    EXPECT_EQ(reads[1], (FaultyReader::Read{5, 10}));
    EXPECT_EQ(reads[15], (FaultyReader::Read{145, 5}));
    EXPECT_EQ(std::vector<FaultyReader::Read>(reads.begin() + 16, reads.end()),
              (std::vector<FaultyReader::Read>{{140, 10}, {150, 10}, {160, 10}, {170, 5}}));
}

TEST(TrackFileNames, FolderAndNames)
{
    // discFolder reduces the trailing separators to one, adds DISC# and the uppercase hex ID, and
    // ends the path with a separator.
    EXPECT_EQ(cdimport::discFolder("/tmp/x//", 0x1a2b3c), fs::path("/tmp/x/DISC#1A2B3C/"));
    EXPECT_EQ(cdimport::discFolder("rel", 0xff), fs::path("rel/DISC#FF/"));
    EXPECT_EQ(cdimport::withOneTrailingSeparator("/a/b"), "/a/b/");

    base::TextLookup texts;
    const std::string longUtf8 = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "\xC3\xA9"; // é
        return s;
    }();
    // A name is the title with the whole replacement put in for each forbidden character and each
    // control character, then trimmed of blanks around it and dots after it. An empty or dot-only
    // result falls back to "Track NN" with the 1-based number. The full name, ".wav" and any "
    // (n)" included, stays within 255 bytes. For example, 251 bytes of the 600-byte é title would
    // end inside a character, so 250 are kept.
    struct Case {
        const char* what;
        std::string replacement;
        std::vector<std::string> titles;
        std::vector<std::string> names;
    } cases[] = {
        {"nine characters replaced", "_", {"a*b:c?d\"e|f/g\\h<i>j"}, {"a_b_c_d_e_f_g_h_i_j.wav"}},
        {"the whole replacement each time", "--", {"AC/DC: Live"}, {"AC--DC-- Live.wav"}},
        {"nothing left", "", {"/*?"}, {"Track 01.wav"}},
        {"empty title", "_", {""}, {"Track 01.wav"}},
        {"duplicates", "_", {"Song", "Song", "Song", "Track 04"}, {"Song.wav", "Song (2).wav", "Song (3).wav", "Track 04.wav"}},
        {"long, cut on a character", "_", {longUtf8}, {longUtf8.substr(0, 250) + ".wav"}},
        {"long duplicates", "_", {std::string(260, 'a'), std::string(260, 'a')},
         {std::string(251, 'a') + ".wav", std::string(247, 'a') + " (2).wav"}},
        {"separators in the replacement are dropped", "/", {"?etc?passwd", "a\\b"}, {"etcpasswd.wav", "ab.wav"}},
        {"the replacement is cleaned of every such character", "..\x01/_\n", {"a:b"}, {"a.._b.wav"}},
        {"control characters are replaced", "_", {"a\tb\x7F\nc"}, {"a_b__c.wav"}},
        {"dot names become track names", "_", {".", "..", "..."}, {"Track 01.wav", "Track 02.wav", "Track 03.wav"}},
        {"blanks around and dots after go", "_", {"  Name . . "}, {"Name.wav"}},
        {"a cut leaves no blank at the end", "_", {std::string(250, 'a') + " b"}, {std::string(250, 'a') + ".wav"}},
    };
    // A fresh namer for each case, because a namer remembers the names it has given in order to
    // number duplicates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cdimport::TrackFileNamer namer(c.replacement, texts);
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            const std::string name = namer.fileName(c.titles[i], static_cast<int>(i) + 1);
            EXPECT_EQ(name, c.names[i]);
            EXPECT_LE(name.size(), 255u);
        }
    }
}

TEST(TrackFileNames, AJoinedNameMustLieInTheFolder)
{
    const fs::path folder("/tmp/x/DISC#1/");
    // pathInFolder accepts the folder with or without a trailing separator, and a name that merely
    // begins with "..". It refuses empty and dot names, absolute paths, parent steps, any
    // separator and an embedded NUL. isCleanReplacement accepts empty and non-ASCII text, but not
    // separators, ':', '*', tab or DEL.
    EXPECT_EQ(cdimport::pathInFolder(folder, "Song.wav"), fs::path("/tmp/x/DISC#1/Song.wav"));
    EXPECT_EQ(cdimport::pathInFolder(fs::path("/tmp/x/DISC#1"), "..Song.wav"), fs::path("/tmp/x/DISC#1/..Song.wav"));
    for (const char* name : {"", ".", "..", "/etc/passwd", "../up.wav", "a/b.wav"})
        EXPECT_FALSE(cdimport::pathInFolder(folder, name)) << name;
    EXPECT_FALSE(cdimport::pathInFolder(folder, std::string("a\0b.wav", 7)));

    EXPECT_TRUE(cdimport::isCleanReplacement("_"));
    EXPECT_TRUE(cdimport::isCleanReplacement(""));
    EXPECT_TRUE(cdimport::isCleanReplacement("\xC3\xA9 - "));
    for (const char* replacement : {"/", "\\", ":", "a*", "\t", "\x7F"})
        EXPECT_FALSE(cdimport::isCleanReplacement(replacement)) << replacement;
}

// Free space exactly equal to the need is refused. Since need + 1 passes, the need is the 175
// audio blocks alone, without the header bytes. A refusal makes no folder and reads nothing. An
// unknown free space does not stop the extraction. freeSpace is asked about tempDir as given, "//"
// included.
TEST_F(Extraction, FreeSpaceMustExceedTheNeed)
{
    const std::uint64_t need = 175 * kBlockBytes;
    auto refused = job({0, 1, 2});
    refused.freeSpace = [&](const fs::path& folder) {
        EXPECT_EQ(folder, (dir.path() / "temp").string() + "//");
        return std::optional<std::uint64_t>(need);
    };
    EXPECT_EQ(run(refused), -1);
    EXPECT_EQ(errors(), std::vector<std::string>{"Disc space is not enough for writing the temp wave files in folder "
                                                 + (dir.path() / "temp").string() + "//"});
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_TRUE(rig.faults().reads.empty());

    auto enough = job({0, 1, 2});
    enough.freeSpace = [&](const fs::path&) { return std::optional<std::uint64_t>(need + 1); };
    EXPECT_EQ(run(enough), 0);
    auto unknown = job({0});
    unknown.freeSpace = [](const fs::path&) { return std::optional<std::uint64_t>(); };
    EXPECT_EQ(run(unknown), 0);
}

TEST_F(Extraction, AFullDiskStopsWithTheReasonAndLeavesNoFile)
{
    auto j = job({0, 1});
    // Only the part file of "Song.wav" is wrapped, with room for 30 of its 145 blocks. Track 1
    // therefore completes and is queued, while track 2 fails with the wrapper's reason and leaves
    // no file behind.
    j.openWave = [](const fs::path& path, std::string& error) -> std::unique_ptr<cdimport::WaveTrackFile> {
        auto file = cdimport::createWaveTrackFile(path, error);
        if (!file || path.filename() != "Song.wav.part")
            return file;
        return std::make_unique<FullDiskFile>(std::move(file), 30 * kBlockBytes);
    };
    EXPECT_EQ(run(j), -1);
    EXPECT_EQ(errors(), std::vector<std::string>{"The WAVE file " + (folder() / "Song.wav").string()
                                                 + " could not be written: No space left on device"});
    ASSERT_EQ(added().size(), 1u); // the first track only
    EXPECT_EQ(added()[0].path, (folder() / "Intro.wav").string());
    expectNoFile(folder() / "Song.wav");
    EXPECT_TRUE(progress.messagesWithId(cdimport::kMsgExtractFinished).empty());
}

TEST_F(Extraction, AFolderThatCannotBeMadeMeansNoFile)
{
    // A regular file where the folder should go makes creation fail. The user sees a short error,
    // while the log holds the full path followed by a reason after ": ".
    testsupport::writeFile(dir.path() / "blocker", "a file where the folder would go");
    auto j = job({0});
    j.tempDir = (dir.path() / "blocker").string() + "/";
    EXPECT_EQ(run(j), -1);
    EXPECT_EQ(errors(), std::vector<std::string>{"Can't create file."});
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("Can't create file " + (dir.path() / "blocker/DISC#1A2B3C/Intro.wav").string() + ": ", 0), 0u)
        << logLines()[0];
    EXPECT_TRUE(added().empty());
}

TEST_F(Extraction, ARefusedReadStopsWithTheTrackAndBlockInTheLog)
{
    // The refused block lies inside a run, and the log names that run's start and length, not the
    // block itself. Block 141 falls in track 3's warm-up from 140; block 165 falls in the run from
    // 160. Track 1 has already finished and been queued, and the failure is logged as an Error
    // after track 1's checksum line.
    struct Case {
        std::uint32_t refusedBlock;
        std::size_t dataWritten;
        const char* logLine;
    } cases[] = {
        {141, 0, "Track 03: reading 10 blocks from block 140 failed (sense 03/11/05)."}, // the warm-up
        {165, 10 * kBlockBytes, "Track 03: reading 10 blocks from block 160 failed (sense 03/11/05)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedBlock);
        testsupport::TempDir here;
        importtest::ReaderRig faulty(here.path(), kStarts, kLeadOut);
        faulty.faults().refuse(c.refusedBlock);
        auto j = job({0, 2});
        j.transport = &faulty.transport();
        j.tempDir = here.path().string();
        base::RecordingNotifier ownProgress, ownLog, ownWindow;
        cdimport::ExtractThread thread(j, {texts, ownProgress, &ownWindow, &ownLog, clock}, cancel);
        EXPECT_EQ(thread.run(), -1);
        ASSERT_EQ(ownProgress.messagesWithId(cdimport::kMsgExtractError).size(), 1u);
        EXPECT_EQ(ownProgress.messagesWithId(cdimport::kMsgExtractError)[0].text, "Error while ripping CD audio");
        ASSERT_EQ(ownLog.messages().size(), 2u);
        EXPECT_EQ(ownLog.messages()[1].text, c.logLine);
        EXPECT_EQ(ownLog.messages()[1].wParam, static_cast<std::int64_t>(base::LogKind::Error));
        EXPECT_EQ(ownWindow.messages().size(), 1u); // track 1 only
        expectNoFile(here.path() / "DISC#1A2B3C" / "Song.wav");
    }
}

TEST_F(Extraction, CancelStopsBeforeTheNextRun)
{
    // The cancel is set while run 160 is being read. That read still finishes, but no further run
    // is read. Cancelling is not an error and sends no Finished message; track 1 stays queued and
    // track 3's files are removed.
    rig.faults().onRead = [&](const FaultyReader::Read& read) {
        if (read.lba == 160)
            cancel.set();
    };
    EXPECT_EQ(run(job({0, 2})), -1);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(progress.messagesWithId(cdimport::kMsgExtractFinished).empty());
    EXPECT_EQ(rig.faults().reads.back(), (FaultyReader::Read{160, 10}));
    EXPECT_EQ(added().size(), 1u);
    expectNoFile(folder() / "Song.wav");
}

TEST_F(Extraction, SecureModeReadsTwiceAndRereadsUntilTwoReadsAgree)
{
    const auto expected = patternBlocks(150, 25);
    struct Case {
        const char* what;
        int corruptedReads;
        std::size_t readsOfRun160;
        const char* suffix; // of the checksum line
    } cases[] = {
        {"clean", 0, 2, "  (0 runs read again)"},
        {"one bad read", 1, 3, "  (1 runs read again)"},
        {"three bad reads", 3, 5, "  (1 runs read again)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir here;
        importtest::ReaderRig faulty(here.path(), kStarts, kLeadOut);
        if (c.corruptedReads)
            faulty.faults().corrupt(163, c.corruptedReads);
        auto j = job({2});
        j.transport = &faulty.transport();
        j.tempDir = here.path().string();
        j.secure = true;
        base::RecordingNotifier ownProgress, ownLog;
        cdimport::ExtractThread thread(j, {texts, ownProgress, nullptr, &ownLog, clock}, cancel);
        ASSERT_EQ(thread.run(), 0);
        const auto bytes = readFile(here.path() / "DISC#1A2B3C" / "Song.wav");
        ASSERT_EQ(bytes.size(), 44 + expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));
        EXPECT_EQ(std::count(faulty.faults().reads.begin(), faulty.faults().reads.end(), FaultyReader::Read{160, 10}),
                  static_cast<long>(c.readsOfRun160));
        char line[512];
        std::snprintf(line, sizeof line, "Track 03: %s  CRC32 %08X%s", (here.path() / "DISC#1A2B3C/Song.wav").c_str(),
                      crc32Of(expected), c.suffix);
        ASSERT_EQ(ownLog.messages().size(), 1u);
        EXPECT_EQ(ownLog.messages()[0].text, line);
    }

    // A block that never reads the same twice.
    rig.faults().corrupt(163, FaultyReader::kAlways);
    // kAlways corrupts every read of block 163. After 16 reads of run 160 the track fails: no file
    // is left, nothing is queued, and the log names the block.
    auto j = job({2});
    j.secure = true;
    EXPECT_EQ(run(j), -1);
    EXPECT_EQ(errors(), std::vector<std::string>{"Error while ripping CD audio"});
    EXPECT_EQ(logLines(), std::vector<std::string>{"Track 03: no two of 16 reads of block 163 agreed."});
    EXPECT_EQ(std::count(rig.faults().reads.begin(), rig.faults().reads.end(), FaultyReader::Read{160, 10}), 16);
    expectNoFile(folder() / "Song.wav");
    EXPECT_TRUE(added().empty());
}

// The "Extracting Audio Track" dialog's rules, driven as the front end does.
class ExtractionDialog : public Extraction, public base::ViewObserver<cdimport::ExtractionView> {
protected:
    // Keeps the last view shown and whether the dialog closed accepted.
    void viewChanged(const cdimport::ExtractionView& v) override { shown = v; }
    void closeView(bool accepted) override { closed = accepted; }

    // The worker's messages reach the controller only when runUntilClosed dispatches them from the
    // queue.
    std::unique_ptr<cdimport::ExtractionController> open(cdimport::ExtractJob j)
    {
        auto c = std::make_unique<cdimport::ExtractionController>(
            std::move(j), cdimport::ExtractionController::Services{texts, prompter, messages, &mainWindow, &log, clock});
        c->setObserver(this);
        return c;
    }

    void runUntilClosed(cdimport::ExtractionController& c)
    {
        // The queue is pumped in 10 ms slices, with a 30 s real-time limit, so a hang fails the
        // test instead of blocking it.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!closed && std::chrono::steady_clock::now() < deadline)
            messages.dispatch([&](const base::Message& m) { c.handle(m); }, 10ms);
        ASSERT_TRUE(closed.has_value());
    }

    base::MessageQueue messages;
    base::ScriptedPrompter prompter;
    cdimport::ExtractionView shown;
    std::optional<bool> closed;
};

TEST_F(ExtractionDialog, ShowsTheProgressAndClosesWhenEveryTrackIsDone)
{
    // Before start the view shows zeros and no estimate. After all three tracks the dialog closes
    // accepted, showing the third track, titled "Song", at row 2. Elapsed and estimated times both
    // read 01:35, nineteen readings of 5 s each.
    auto c = open(job({0, 1, 2}));
    EXPECT_EQ(shown.caption, "Extracting Audio Track");
    EXPECT_EQ(shown.percentText, "0.0%");
    EXPECT_EQ(shown.elapsedText, "00:00");
    EXPECT_EQ(shown.estimatedText, "");
    c->start();
    runUntilClosed(*c);
    EXPECT_TRUE(*closed);
    EXPECT_EQ(c->state(), cdimport::ExtractionController::State::Finished);
    EXPECT_EQ(shown.currentTrack, "Song");
    EXPECT_EQ(c->currentRow(), 2);
    EXPECT_EQ(shown.percentText, "100.0%");
    EXPECT_EQ(shown.barPercent, 100);
    EXPECT_EQ(shown.elapsedText, "01:35"); // 19 runs of 5 s
    EXPECT_EQ(shown.estimatedText, "01:35");
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(added().size(), 3u);
}

TEST_F(ExtractionDialog, AFailureClosesTheWindowAndShowsTheError)
{
    // A refused block in track 2 fails the extraction. The dialog closes without being accepted
    // and shows the error once, through the prompter, with the error icon.
    rig.faults().refuse(20);
    auto c = open(job({0, 1}));
    c->start();
    runUntilClosed(*c);
    EXPECT_FALSE(*closed);
    EXPECT_EQ(c->state(), cdimport::ExtractionController::State::Failed);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "Error while ripping CD audio");
    EXPECT_EQ(prompter.asked()[0].icon, base::Icon::Error);
}

TEST_F(ExtractionDialog, CancelClosesOnceTheWorkerHasStopped)
{
    base::ManualResetEvent reached, resume;
    // The read hook holds the worker inside the read at block 65 until resume is set. Cancel
    // changes the state and disables the button at once, but the window stays open until the
    // worker stops. No error is shown and nothing is queued.
    rig.faults().onRead = [&](const FaultyReader::Read& read) {
        if (read.lba == 65) {
            reached.set();
            resume.wait(30s);
        }
    };
    auto c = open(job({1}));
    c->start();
    ASSERT_TRUE(reached.wait(30s));
    c->pressCancel();
    EXPECT_EQ(c->state(), cdimport::ExtractionController::State::Cancelled);
    EXPECT_TRUE(c->closing());
    EXPECT_FALSE(closed.has_value()); // the worker is still inside its read
    EXPECT_FALSE(shown.cancelEnabled);
    resume.set();
    runUntilClosed(*c);
    EXPECT_FALSE(*closed);
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_TRUE(added().empty());
    expectNoFile(folder() / "Song.wav"); // the run under way was finished, then the part file removed
}

} // namespace
