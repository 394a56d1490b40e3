#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/mp3_info.h"
#include "base/recording_notifier.h"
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

// Waits until the add thread reports that its queue has drained.
bool waitForDrained(const base::RecordingNotifier& owner, std::size_t times = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (owner.messagesWithId(kMsgAddQueueDrained).size() >= times)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::vector<TrackItem> addedItems(const base::RecordingNotifier& owner)
{
    std::vector<TrackItem> out;
    for (const base::Message& m : owner.messagesWithId(kMsgAddTrackItem))
        out.push_back(std::any_cast<TrackItem>(m.payload));
    return out;
}

class AddThreadTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return (dir / name).string(); }
    AddRequest request(const std::string& name, bool checked = true) const
    {
        AddRequest r;
        r.path = file(name);
        r.checked = checked;
        return r;
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
    AddQueue queue;
    base::RecordingNotifier owner;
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
    AddThread thread(queue, owner, texts);
    ASSERT_TRUE(waitForDrained(owner));

    std::vector<TrackItem> items = addedItems(owner);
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
    for (const base::Message& m : owner.messagesWithId(base::kMsgLogLine)) {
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
    std::vector<base::Message> all = owner.messages();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().id, kMsgAddBusy);
    EXPECT_EQ(owner.messagesWithId(kMsgAddQueueDrained).front().wParam, 1);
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
    AddThread thread(queue, owner, texts);
    ASSERT_TRUE(waitForDrained(owner));

    std::vector<TrackItem> items = addedItems(owner);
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
    AddThread thread(queue, owner, texts);
    testsupport::writeWaveFile(dir / "early.wav", {44100, 2, 16, 1});
    queue.append(request("early.wav"));
    ASSERT_TRUE(waitForDrained(owner)); // the thread has gone idle
    testsupport::writeWaveFile(dir / "late.wav", {44100, 2, 16, 1});
    queue.append(request("late.wav"));
    ASSERT_TRUE(waitForDrained(owner, 2));
    EXPECT_EQ(addedItems(owner).size(), 2u);
    for (const auto& drained : owner.messagesWithId(kMsgAddQueueDrained))
        EXPECT_EQ(drained.wParam, 0);
}

TEST_F(AddThreadTest, EachRowIsHandedOverBeforeTheNextFileIsInspected)
{
    // The owner takes its time with every row; the inspector must not run ahead.
    std::atomic<int> inspected{0};
    std::atomic<bool> overlapped{false};
    base::RecordingNotifier slowOwner([&](const base::Message& m) {
        if (m.id != kMsgAddTrackItem)
            return;
        const int before = inspected.load();
        std::this_thread::sleep_for(5ms);
        if (inspected.load() != before)
            overlapped = true;
    });
    std::vector<AddRequest> requests;
    for (int i = 0; i < 20; ++i)
        requests.push_back(request("f" + std::to_string(i) + ".wav"));
    queue.appendAll(requests);
    AddThread thread(queue, slowOwner, [&](const AddRequest& r) {
        ++inspected;
        TrackItem item;
        item.path = r.path;
        return InspectionResult::added(item);
    });
    ASSERT_TRUE(waitForDrained(slowOwner));
    std::vector<TrackItem> items = addedItems(slowOwner);
    ASSERT_EQ(items.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(items[static_cast<std::size_t>(i)].path, file("f" + std::to_string(i) + ".wav"));
    EXPECT_FALSE(overlapped);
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
