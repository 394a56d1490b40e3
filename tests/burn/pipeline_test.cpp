/*
 * Drives the burn pipeline's worker functions directly on the calling thread, against a
 * RecordingDriver that keeps every byte and call the write thread gives it. WriteFixture builds a
 * job whose tracks are sized in frames; a test fills the job's queue with numbered blocks ending
 * in a stream-end block, runs WriteThread, and then reads the driver's record, layout and flags
 * and the RecordingNotifier's messages. The queue test sets a producer thread against
 * PcmBlockQueue's limit and stop event, and the decode and normalize tests read WAVE files written
 * into a temporary directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "base/recording_notifier.h"
#include "base/text_lookup.h"
#include "burn/burn_fakes.h"
#include "burn/burn_job.h"
#include "burn/burn_messages.h"
#include "burn/decode_dispatch_thread.h"
#include "burn/normalize_thread.h"
#include "burn/write_thread.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"

namespace {

using audio::PcmBlock;
using burntest::RecordingDriver;

// Bytes in one CD audio frame. A block of 75 frames is one second, 176400 bytes, which is the
// byteLength the decode and normalize tests give each track.
constexpr std::size_t kFrame = 2352;

// A block whose samples tell which block and which sample they are.
std::unique_ptr<PcmBlock> numberedBlock(audio::BlockKind kind, int number, std::size_t audioFrames = 75)
{
    auto block = PcmBlock::make(kind);
    // Fills at most audioFrames * 1176 / 2 samples, capped by the block's own size. Each value
    // comes from the block number and the index modulo 997, so blocks with different numbers
    // differ at the same offsets.
    for (std::size_t i = 0; i < audioFrames * 1176 / 2 && i < block->samples.size(); ++i)
        block->samples[i] = static_cast<std::int16_t>(number * 1000 + static_cast<int>(i % 997) + 1);
    return block;
}

std::vector<std::uint8_t> bytesOf(const PcmBlock& block, std::size_t frames)
{
    // Reads the sample array as raw bytes in memory order. The caller keeps frames * 2352 within
    // the block's sample storage, because the range is taken as is.
    const auto* p = reinterpret_cast<const std::uint8_t*>(block.samples.data());
    return std::vector<std::uint8_t>(p, p + frames * kFrame);
}

// One job wired to a RecordingDriver and a RecordingNotifier. The constructor adds one track per
// entry of trackFrames with byteLength frames * 2352, and that frame count is what the tests
// expect each track to come out as.
struct WriteFixture {
    base::TextLookup texts;
    base::RecordingNotifier notifier;
    RecordingDriver driver{texts};
    burn::BurnJob job{texts, burn::BurnSettings{}};

    explicit WriteFixture(std::vector<std::uint32_t> trackFrames)
    {
        job.driver = &driver;
        job.notify = &notifier;
        for (std::uint32_t frames : trackFrames) {
            burn::BurnJobTrack t;
            t.path = "x.wav";
            t.byteLength = frames * kFrame;
            job.addTrack(t);
        }
    }

    // Runs the write thread on the caller's thread. A test therefore queues every block
    // beforehand, ending with a stream end, or runs it on its own thread and sets the stop event.
    void run() { burn::WriteThread(job); }
};

// One source track of N frames fed by blocks of 75 frames each. The expected audio is given as
// runs of (block number, frames), where -1 stands for zero bytes.
struct CutCase {
    const char* name;
    std::uint32_t frames;                 // N
    std::vector<audio::BlockKind> blocks; // one track
    std::vector<std::pair<int, std::size_t>> expected; // (block number or -1 for silence, frames)
};

TEST(WriteThread, EveryTrackIsExactlyItsFrameCountOfAudioThenSilence)
{
    using audio::BLOCK_DATA;
    using audio::BLOCK_TRACK_END;
    // Worked case: "a partial last unit" has N = 80, which takes all 75 frames of block 0 and only
    // the first 5 of block 1. "shorter source is filled" has N = 225, which gets block 0's 75
    // frames followed by 150 frames of zeros.
    const CutCase cases[] = {
        {"whole seconds", 150, {BLOCK_DATA, BLOCK_TRACK_END}, {{0, 75}, {1, 75}}},
        {"longer source is cut", 75, {BLOCK_DATA, BLOCK_DATA, BLOCK_TRACK_END}, {{0, 75}}},
        {"shorter source is filled", 225, {BLOCK_TRACK_END}, {{0, 75}, {-1, 150}}},
        {"a track of at most 25 frames", 20, {BLOCK_TRACK_END}, {{0, 20}}},
        {"a partial last unit", 80, {BLOCK_DATA, BLOCK_TRACK_END}, {{0, 75}, {1, 5}}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second track of 75 frames, fed by block 50, follows every case, so the check also
        // shows that the first track's cut does not spill into it.
        WriteFixture f({c.frames, 75});
        // Two equal blocks are built per entry: the queue takes ownership of one, and the kept
        // twin supplies the expected bytes.
        std::vector<std::unique_ptr<PcmBlock>> kept;
        int number = 0;
        for (audio::BlockKind kind : c.blocks) {
            kept.push_back(numberedBlock(kind, number));
            f.job.queue.append(numberedBlock(kind, number++));
        }
        f.job.queue.append(numberedBlock(audio::BLOCK_TRACK_END, 50));
        f.job.queue.append(PcmBlock::make(audio::BLOCK_STREAM_END));
        f.run();

        std::vector<std::uint8_t> expected;
        for (auto [block, frames] : c.expected) {
            if (block < 0)
                expected.insert(expected.end(), frames * kFrame, 0);
            else {
                auto b = bytesOf(*kept[static_cast<std::size_t>(block)], frames);
                expected.insert(expected.end(), b.begin(), b.end());
            }
        }
        // The second track's expected bytes come from a newly built block 50, which equals the
        // queued one.
        auto second = bytesOf(*numberedBlock(audio::BLOCK_TRACK_END, 50), 75);
        expected.insert(expected.end(), second.begin(), second.end());

        const burntest::WriteRecord r = f.driver.record();
        ASSERT_EQ(r.audio.size(), expected.size());
        EXPECT_TRUE(r.audio == expected);
        EXPECT_TRUE(r.addressesInOrder);
        EXPECT_EQ(r.finishCalls, 1);
        // No WriteData call carries more than 25 frames. The end address is the sum of both
        // tracks, for example 80 + 75 = 155.
        for (std::size_t frames : r.writeFrames)
            EXPECT_LE(frames, 25u);
        EXPECT_EQ(f.driver.endAddress, static_cast<std::int32_t>(c.frames + 75));
    }
}

TEST(WriteThread, StoresTheLayoutAndReportsEveryStage)
{
    base::TextLookup texts;
    // Two tracks of 300 and 450 frames, fed by 4 and 6 blocks of 75 frames. The 300-character
    // performer is expected cut to 259 bytes, the same limit the cutText test passes. Simulation
    // and CD-Text reach the driver as flags of 1, and simulation also sets which texts the log
    // lines use.
    WriteFixture f({300, 450});
    f.job.settings.simulate = true;
    f.job.settings.writeCdText = true;
    f.job.tracks[0].title = "One";
    f.job.tracks[1].performer = std::string(300, 'p');
    f.job.albumTitle = "Album";
    for (int i = 0; i < 4; ++i)
        f.job.queue.append(numberedBlock(i == 3 ? audio::BLOCK_TRACK_END : audio::BLOCK_DATA, i));
    for (int i = 0; i < 6; ++i)
        f.job.queue.append(numberedBlock(i == 5 ? audio::BLOCK_TRACK_END : audio::BLOCK_DATA, i));
    f.job.queue.append(PcmBlock::make(audio::BLOCK_STREAM_END));
    f.run();

    EXPECT_EQ(f.driver.layout.trackCount, 2);
    EXPECT_EQ(f.driver.layout.trackLengths[0], 300);
    EXPECT_EQ(f.driver.layout.trackLengths[1], 450);
    EXPECT_EQ(f.driver.layout.trackPregaps[1], 150);
    EXPECT_EQ(f.driver.layout.trackTitles[0], "One");
    EXPECT_EQ(f.driver.layout.trackPerformers[1].size(), 259u);
    EXPECT_EQ(f.driver.layout.albumTitle, "Album");
    EXPECT_EQ(f.driver.flags.simulate, 1);
    EXPECT_EQ(f.driver.flags.writeCdText, 1);

    std::vector<int> ids;
    // Progress messages are checked apart below, so the order of the remaining messages is
    // compared on its own.
    for (const auto& m : f.notifier.messages())
        if (m.id != burn::kMsgTrackProgress)
            ids.push_back(m.id);
    const std::vector<int> expectedIds{base::kMsgLogLine, burn::kMsgAudioWriting, burn::kMsgTrackDataDone,
                                       base::kMsgLogLine, driver::kMsgLeadOutProgress, burn::kMsgBurnSucceeded};
    EXPECT_EQ(ids, expectedIds);
    const auto logs = f.notifier.messagesWithId(base::kMsgLogLine);
    EXPECT_EQ(logs.front().text, texts.text(burn::kTextSimulationStarted));
    EXPECT_EQ(logs.back().text, texts.text(burn::kTextSimulationCompleted));

    // 750 frames = 30 writes: progress after the 10th, 20th and 30th, then the final one.
    const auto progress = f.notifier.messagesWithId(burn::kMsgTrackProgress);
    ASSERT_EQ(progress.size(), 4u);
    // wParam counts the frames written so far and lParam is the total of 750.
    EXPECT_EQ(progress[0].wParam, 250);
    EXPECT_EQ(progress[0].lParam, 750);
    EXPECT_EQ(progress[2].wParam, 750);
    EXPECT_EQ(progress[3].wParam, 1);
    EXPECT_EQ(progress[3].lParam, 1);
}

TEST(WriteThread, FailuresAreReportedOnceAndStopTheBurn)
{
    base::TextLookup texts;
    {
        SCOPED_TRACE("preparation refused");
        WriteFixture f({75});
        // A non-empty sessionInfoError makes GetSessionInfo fail with that text, which becomes the
        // one failure reported. StartDAO is never reached, yet writerFinished is still set.
        f.driver.sessionInfoError = "Error while get session info.";
        f.run();
        const auto errors = f.notifier.messagesWithId(audio::kMsgBurnFailed);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, "Error while get session info.");
        EXPECT_TRUE(f.job.stopEvent.isSet());
        EXPECT_EQ(f.driver.record().startCalls, 0);
        EXPECT_TRUE(f.job.writerFinished->isSet());
    }
    {
        SCOPED_TRACE("write refused");
        WriteFixture f({300});
        // The third WriteData call (index 2) fails, and FinishDAO is never called.
        f.driver.failWrite = 2;
        for (int i = 0; i < 4; ++i)
            f.job.queue.append(numberedBlock(audio::BLOCK_DATA, i));
        f.run();
        const auto errors = f.notifier.messagesWithId(audio::kMsgBurnFailed);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, texts.text(driver::kTextWriteDataError));
        EXPECT_TRUE(f.job.stopEvent.isSet());
        EXPECT_EQ(f.driver.record().finishCalls, 0);
    }
    {
        SCOPED_TRACE("stopped while waiting for audio");
        WriteFixture f({300});
        // No blocks are queued, so the write thread waits for audio after StartDAO. The loop spins
        // until StartDAO has been called and then sets the stop event from this thread.
        std::thread writer([&] { f.run(); });
        while (f.driver.record().startCalls == 0)  // the lead-in is written; audio is awaited
            std::this_thread::yield();
        f.job.stopEvent.set();
        writer.join();
        EXPECT_TRUE(f.notifier.messagesWithId(audio::kMsgBurnFailed).empty());
        EXPECT_EQ(f.driver.record().finishCalls, 0);
        EXPECT_TRUE(f.driver.record().audio.empty());
    }
    {
        SCOPED_TRACE("a write refused because the burn was cancelled is no write error");
        WriteFixture f({300});
        // The stop event is set just before the second WriteData call, so the burn is cancelled
        // from inside writing. The test expects no failure message and no FinishDAO.
        f.driver.onWrite = [&](std::size_t index) {
            if (index == 1)
                f.job.stopEvent.set();
        };
        for (int i = 0; i < 4; ++i)
            f.job.queue.append(numberedBlock(audio::BLOCK_DATA, i));
        f.run();
        EXPECT_TRUE(f.notifier.messagesWithId(audio::kMsgBurnFailed).empty());
        EXPECT_EQ(f.driver.record().finishCalls, 0);
    }
}

// Passes the producer's questions on to the queue and counts its "full" answers.
class WatchedSink final : public audio::BlockSink {
public:
    // Holds a reference, so the queue must outlive the sink.
    explicit WatchedSink(burn::PcmBlockQueue& queue) : queue_(queue) {}
    // Counts each false answer, so a test can tell that a producer has polled again after finding
    // the queue full.
    bool hasRoom() override
    {
        const bool room = queue_.hasRoom();
        if (!room)
            ++fullAnswers;
        return room;
    }
    void append(std::unique_ptr<audio::PcmBlock> block) override { queue_.append(std::move(block)); }
    base::ManualResetEvent& stopEvent() override { return queue_.stopEvent(); }

    std::atomic<int> fullAnswers{0};

private:
    burn::PcmBlockQueue& queue_;
};

// hasRoom stays true for the first 100 appends and turns false at 100 blocks.
TEST(PcmBlockQueue, FirstInFirstOutUpToTheLimit)
{
    base::ManualResetEvent stop;
    burn::PcmBlockQueue queue(stop);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.hasRoom());
        auto b = PcmBlock::make(audio::BLOCK_DATA);
        b->samples[0] = static_cast<std::int16_t>(i);
        queue.append(std::move(b));
    }
    EXPECT_FALSE(queue.hasRoom());

    // A producer waiting for room goes on once the writer has taken a block.
    WatchedSink watched(queue);
    std::atomic<bool> appended = false;
    // The producer asks through the watched sink every 1 ms and appends only when waitForRoom
    // returns true.
    std::thread producer([&] {
        if (audio::waitForRoom(watched, std::chrono::milliseconds(1))) {
            queue.append(PcmBlock::make(audio::BLOCK_TRACK_END));
            appended = true;
        }
    });
    // Two "full" answers show that the producer is in its waiting loop, so appended must still be
    // false when the block is taken.
    while (watched.fullAnswers < 2)  // it has looked again after a "full"
        std::this_thread::yield();
    EXPECT_FALSE(appended);
    // Taking the head, block 0, frees one slot. The producer then appends, the count is back at
    // 100, and block 1 is at the head.
    EXPECT_EQ(queue.takeHead()->samples[0], 0);
    producer.join();
    EXPECT_TRUE(appended);
    EXPECT_EQ(queue.count(), 100u);
    EXPECT_EQ(queue.takeHead()->samples[0], 1);
    EXPECT_EQ(queue.smallestDepthWhileFeeding(), std::optional<std::size_t>(100));

    // FreeBlockQueue empties the queue, after which takeHead gives null and the recorded smallest
    // depth reads 0.
    queue.FreeBlockQueue();
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_EQ(queue.takeHead(), nullptr);
    EXPECT_EQ(queue.smallestDepthWhileFeeding(), std::optional<std::size_t>(0));

    // A set stop event ends the wait for room.
    for (int i = 0; i < 100; ++i)
        queue.append(PcmBlock::make(audio::BLOCK_DATA));
    // With the queue full again, the set stop event makes waitForRoom give up and return false
    // instead of waiting.
    stop.set();
    EXPECT_FALSE(audio::waitForRoom(queue, std::chrono::milliseconds(10)));
}

TEST(DecodeDispatchThread, ProducesEveryTrackByItsTypeThenTheStreamEnd)
{
    testsupport::TempDir dir;
    // The files are two seconds of stereo, half a second of mono at 22050 Hz, and one second of
    // stereo under an .mp3 name. Every track claims byteLength 176400, one second of CD audio.
    testsupport::writeWaveFile(dir / "a.wav", {44100, 2, 16, 44100 * 2});
    testsupport::writeWaveFile(dir / "b.WAV", {22050, 1, 16, 22050 / 2});
    testsupport::writeWaveFile(dir / "named.mp3", {44100, 2, 16, 44100});
    base::TextLookup texts;
    const auto track = [&](const char* name, audio::FileType type) {
        burn::BurnJobTrack t;
        t.path = (dir / name).string();
        t.fileType = type;
        t.byteLength = 176400;
        return t;
    };
    {
        SCOPED_TRACE("every track by its type");
        base::RecordingNotifier notifier;
        burn::BurnJob job(texts, burn::BurnSettings{});
        job.notify = &notifier;
        // The type decides, not the name: a WAVE file named .mp3 is read as WAVE.
        for (const char* name : {"a.wav", "named.mp3", "b.WAV"})
            job.addTrack(track(name, audio::FileType::Wave));
        // Returns 0 once every track is produced; the queue then holds every block appended,
        // ending with the stream end.
        EXPECT_EQ(burn::DecodeDispatchThread(job), 0);
        std::vector<int> kinds;
        while (auto b = job.queue.takeHead())
            kinds.push_back(b->kind);
        // a: two seconds and an all-silent end; named.mp3: one second and a silent end; b: its half second.
        EXPECT_EQ(kinds, (std::vector<int>{1, 1, 2, 1, 2, 2, 3}));
        EXPECT_TRUE(notifier.messagesWithId(audio::kMsgBurnFailed).empty());
    }
    struct Case {
        const char* name;
        const char* file;
        audio::FileType type;
        std::string message;
    };
    // Each broken first track makes the dispatch return -1, set the stop event and leave the queue
    // empty. It also reports exactly one failure, whose text names that file.
    const Case cases[] = {
        {"a missing file", "gone.wav", audio::FileType::Wave,
         texts.format(audio::kTextCantOpenFile, (dir / "gone.wav").c_str())},
        // Never burned as silence: the burn fails with the file's name.
        {"a type no producer reads", "a.wav", audio::FileType::None,
         texts.format(audio::kTextUnsupportedFormat, (dir / "a.wav").c_str())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::RecordingNotifier notifier;
        burn::BurnJob broken(texts, burn::BurnSettings{});
        broken.notify = &notifier;
        broken.addTrack(track(c.file, c.type));
        broken.addTrack(track("b.WAV", audio::FileType::Wave));
        EXPECT_EQ(burn::DecodeDispatchThread(broken), -1);
        EXPECT_TRUE(broken.stopEvent.isSet());
        EXPECT_EQ(broken.queue.count(), 0u);
        const auto errors = notifier.messagesWithId(audio::kMsgBurnFailed);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, c.message);
    }
}

// A stereo WAVE file of one second whose loudest sample is peak.
void writePeakFile(const std::filesystem::path& path, std::int16_t peak)
{
    // One second of silence, 176400 bytes, with a single 16-bit little-endian sample at byte
    // offset 1000 set to peak.
    std::string data(176400, '\0');
    data[1000] = static_cast<char>(peak & 0xFF);
    data[1001] = static_cast<char>((peak >> 8) & 0xFF);
    testsupport::writeFile(path, testsupport::riffFile(testsupport::chunk("fmt ", testsupport::formatBody({44100, 2, 16, 0})) +
                                                       testsupport::chunk("data", data)));
}

TEST(NormalizeThread, ScansUnknownPeaksDecidesAndPostsTheEnd)
{
    testsupport::TempDir dir;
    writePeakFile(dir / "quiet.wav", 20000);
    writePeakFile(dir / "fine.wav", 31000);
    writePeakFile(dir / "silent.wav", 0);
    base::TextLookup texts;
    base::RecordingNotifier notifier;
    burn::BurnJob job(texts, burn::BurnSettings{});
    job.notify = &notifier;
    // known.wav is never written to disk. Its peak is known, so the scan must not need the file.
    for (const char* name : {"quiet.wav", "fine.wav", "silent.wav", "known.wav"}) {
        burn::BurnJobTrack t;
        t.path = (dir / name).string();
        t.fileType = audio::FileType::Wave;
        t.byteLength = 176400;
        if (std::string(name) == "known.wav") {
            t.peakKnown = true;
            t.peak = 1234;
        }
        job.addTrack(t);
    }
    // Only the three tracks with unknown peaks count toward normalizeWorkTotal: 3 × 176400 bytes.
    EXPECT_EQ(job.normalizeWorkTotal, 3u * 176400);
    EXPECT_EQ(burn::NormalizeThread(job), 0);
    // A peak of 20000 gets scaled and 31000 is left unscaled. The all-zero file is recorded with
    // peak 32767 and is not marked unscaled.
    EXPECT_EQ(job.tracks[0].peak, 20000);
    EXPECT_FALSE(job.tracks[0].leaveUnscaled);
    EXPECT_EQ(job.tracks[1].peak, 31000);
    EXPECT_TRUE(job.tracks[1].leaveUnscaled);
    EXPECT_EQ(job.tracks[2].peak, 32767);
    EXPECT_FALSE(job.tracks[2].leaveUnscaled);
    EXPECT_EQ(job.tracks[3].peak, 1234); // not scanned again
    EXPECT_EQ(job.normalizeWorkDone, 3u * 176400);
    ASSERT_EQ(notifier.messagesWithId(burn::kMsgNormalizeDone).size(), 1u);

    // Once the scanned file is removed, a fresh scan fails: it returns -1, posts no done message,
    // reports one failure and sets the stop event.
    std::filesystem::remove(dir / "fine.wav");
    base::RecordingNotifier failed;
    burn::BurnJob again(texts, burn::BurnSettings{});
    again.notify = &failed;
    burn::BurnJobTrack t;
    t.path = (dir / "fine.wav").string();
    t.fileType = audio::FileType::Wave;
    t.byteLength = 176400;
    again.addTrack(t);
    EXPECT_EQ(burn::NormalizeThread(again), -1);
    EXPECT_TRUE(failed.messagesWithId(burn::kMsgNormalizeDone).empty());
    EXPECT_EQ(failed.messagesWithId(audio::kMsgBurnFailed).size(), 1u);
    EXPECT_TRUE(again.stopEvent.isSet());
}

TEST(BurnJob, Utf8SafeCuts)
{
    // A cut never ends inside a multi-byte UTF-8 sequence. Cutting the 4 bytes "ab" plus a
    // two-byte character at 3 leaves "ab", not 3 bytes.
    EXPECT_EQ(burn::cutText("abc", 259), "abc");
    EXPECT_EQ(burn::cutText("ab\xC3\xA9", 3), "ab"); // "é" is not split
}

} // namespace
