#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "audio/mp3_info.h"
#include "base/message_queue.h"
#include "base/text_lookup.h"
#include "layout/layout_messages.h"
#include "layout/add_thread.h"
#include "layout/file_inspection.h"
#include "support/temp_dir.h"
#include "support/wave_fixture.h"
#include "disc/cd_audio.h"

namespace layout {
namespace {

using namespace std::chrono_literals;

std::vector<base::Message> withId(const std::vector<base::Message>& messages, int id)
{
    std::vector<base::Message> out;
    for (const base::Message& m : messages)
        if (m.id == id)
            out.push_back(m);
    return out;
}

std::vector<TrackItem> addedItems(const std::vector<base::Message>& messages)
{
    std::vector<TrackItem> out;
    for (const base::Message& m : withId(messages, kMsgAddTrackItem))
        out.push_back(std::any_cast<TrackItem>(m.payload));
    return out;
}

// The add thread reports to a message queue that the test takes on its own
// thread, as the window does: a row sent is handed over only once taken.
class AddThreadTest : public ::testing::Test {
protected:
    ~AddThreadTest() override
    {
        owner.close(); // releases a send still waiting after a failed check
        thread.reset();
    }

    std::string file(const std::string& name) const { return (dir / name).string(); }
    AddRequest request(const std::string& name, bool checked = true) const
    {
        AddRequest r;
        r.path = file(name);
        r.checked = checked;
        return r;
    }
    void start() { thread = std::make_unique<AddThread>(queue, owner, texts); }
    void start(AddThread::Inspector inspector)
    {
        thread = std::make_unique<AddThread>(queue, owner, std::move(inspector));
    }

    // Takes the thread's messages until it has reported a drained queue this
    // many times since it started; each one goes to onTaken first.
    bool takeUntilDrained(std::size_t times = 1, const base::MessageQueue::Handler& onTaken = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (withId(received, kMsgAddQueueDrained).size() < times) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            owner.dispatch(
                [&](const base::Message& m) {
                    if (onTaken)
                        onTaken(m);
                    received.push_back(m);
                },
                20ms);
        }
        return true;
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
    AddQueue queue;
    base::MessageQueue owner;
    std::vector<base::Message> received;
    std::unique_ptr<AddThread> thread;
};

TEST_F(AddThreadTest, DeliversRowsInQueueOrderAndLogsRefusals)
{
    testsupport::writeWaveFile(dir / "one.wav", {44100, 2, 16, 441000});   // 10 s → 11 s
    testsupport::writeWaveFile(dir / "two.Wav", {22050, 1, 16, 352800});   // 16 s → 17 s
    testsupport::writeWaveFile(dir / "three.WAV", {44100, 2, 16, 1000, 0x0011}); // ADPCM: refused
    testsupport::writeFile(dir / "song.mp3", "ID3");
    testsupport::writeFile(dir / "README", "text");
    testsupport::writeFile(dir / ".hidden", "x");

    AddRequest withTags = request("two.Wav", false);
    withTags.artist = "Extracted Artist";
    withTags.album = "Extracted Album";
    queue.appendAll({request("one.wav"), request("three.WAV"), withTags, request("song.mp3"), request("README"),
                     request(".hidden"), request("missing.wav")});
    start();
    ASSERT_TRUE(takeUntilDrained());

    std::vector<TrackItem> items = addedItems(received);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "one");
    EXPECT_EQ(items[0].byteLength, 11u * disc::kBytesPerSecond);
    EXPECT_TRUE(items[0].initiallyChecked);
    EXPECT_TRUE(items[0].stereo);
    EXPECT_EQ(items[0].fileType, FileType::Wave);
    EXPECT_TRUE(items[0].lengthExact);
    EXPECT_EQ(items[0].path, file("one.wav"));
    EXPECT_EQ(items[1].title, "two");
    EXPECT_EQ(items[1].byteLength, 17u * disc::kBytesPerSecond);
    EXPECT_FALSE(items[1].initiallyChecked);
    EXPECT_FALSE(items[1].stereo);
    EXPECT_EQ(items[1].sampleRate, 22050u);
    EXPECT_EQ(items[1].artist, "Extracted Artist");
    EXPECT_EQ(items[1].album, "Extracted Album");

    std::vector<std::string> errors;
    for (const base::Message& m : withId(received, base::kMsgLogLine)) {
        EXPECT_EQ(m.wParam, static_cast<std::int64_t>(base::LogKind::Error));
        errors.push_back(m.text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{
                          texts.format(4302, file("three.WAV").c_str(), "IMA ADPCM"),
                          audio::GetMp3Info(file("song.mp3"), texts).message, // not an MP3 stream
                          texts.format(125, file("README").c_str()),
                          texts.format(119, file("missing.wav").c_str()),
                      }));

    // Busy first, then the drained report asking for the log.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().id, kMsgAddBusy);
    EXPECT_EQ(received.back().id, kMsgAddQueueDrained);
    EXPECT_EQ(received.back().wParam, 1);
}

TEST_F(AddThreadTest, Mp3FilesAreMeasuredByTheirFrames)
{
    // 100 silent MPEG-1 Layer III frames, 128 kbit/s, 44,100 Hz, joint stereo:
    // 115,200 samples = 460,800 bytes of CD audio, so 3 whole seconds.
    const std::string header("\xFF\xFB\x90\x44", 4);
    std::string frame = header + std::string(417 - header.size(), '\0');
    std::string stream;
    for (int i = 0; i < 100; ++i)
        stream += frame;
    testsupport::writeFile(dir / "silence.mp3", stream);

    queue.appendAll({request("silence.mp3")});
    start();
    ASSERT_TRUE(takeUntilDrained());

    std::vector<TrackItem> items = addedItems(received);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "silence");
    EXPECT_EQ(items[0].fileType, FileType::Mp3);
    EXPECT_EQ(items[0].byteLength, 3u * disc::kBytesPerSecond);
    EXPECT_EQ(items[0].sampleRate, 44100u);
    EXPECT_TRUE(items[0].stereo);
    EXPECT_FALSE(items[0].formatDescription.empty());
}

TEST_F(AddThreadTest, LaterRequestsAreTakenWhileIdleAndACleanBatchAsksForNoLog)
{
    start();
    testsupport::writeWaveFile(dir / "early.wav", {44100, 2, 16, 1});
    queue.append(request("early.wav"));
    ASSERT_TRUE(takeUntilDrained()); // the thread has gone idle
    testsupport::writeWaveFile(dir / "late.wav", {44100, 2, 16, 1});
    queue.append(request("late.wav"));
    ASSERT_TRUE(takeUntilDrained(2));
    EXPECT_EQ(addedItems(received).size(), 2u);
    for (const auto& drained : withId(received, kMsgAddQueueDrained))
        EXPECT_EQ(drained.wParam, 0);
}

TEST_F(AddThreadTest, EachRowIsHandedOverBeforeTheNextFileIsInspected)
{
    // When the test takes row n, the inspector has seen n files, not more.
    std::atomic<int> inspected{0};
    std::vector<int> inspectedWhenTaken;
    std::vector<AddRequest> requests;
    for (int i = 0; i < 20; ++i)
        requests.push_back(request("f" + std::to_string(i) + ".wav"));
    queue.appendAll(requests);
    start([&](const AddRequest& r) {
        ++inspected;
        TrackItem item;
        item.path = r.path;
        return InspectionResult::added(item);
    });
    ASSERT_TRUE(takeUntilDrained(1, [&](const base::Message& m) {
        if (m.id == kMsgAddTrackItem)
            inspectedWhenTaken.push_back(inspected.load());
    }));
    std::vector<TrackItem> items = addedItems(received);
    ASSERT_EQ(items.size(), 20u);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(items[static_cast<std::size_t>(i)].path, file("f" + std::to_string(i) + ".wav"));
        expected.push_back(i + 1);
    }
    EXPECT_EQ(inspectedWhenTaken, expected);
}

TEST(FileInspection, ExtensionIsTheUpperCasedTextAfterTheLastDotOfTheName)
{
    EXPECT_EQ(upperExtension("/a/song.Wav"), "WAV");
    EXPECT_EQ(upperExtension("/a/song.tar.mp3"), "MP3");
    EXPECT_EQ(upperExtension("/a.b/README"), "");
    EXPECT_EQ(upperExtension("/a/.hidden"), "HIDDEN");
}

} // namespace
} // namespace layout
