#include "audio/mp3_tags.h"

#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "support/temp_dir.h"

namespace {

TEST(Mp3Tags, DamagedOrMissingTagsGiveEmptyTexts)
{
    const std::string frames = audiotest::repeat(audiotest::silentFrame({}), 5);
    std::string damaged = audiotest::id3v2Tag(3000, "Title");
    damaged[20] = '\x7F'; // frame size of the title frame far beyond the tag
    damaged[21] = '\x7F';
    const std::string cases[] = {
        "",
        frames,
        "ID3",
        "ID3\x04\x00\x00\x7F\x7F\x7F\x7F" + frames, // size far beyond the file
        damaged + frames,
        std::string(128, 'x') + "TAG",
    };
    for (const std::string& bytes : cases) {
        const auto tags = audio::readMp3Tags(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(tags.artist, "");
        EXPECT_EQ(tags.album, "");
    }
    testsupport::TempDir dir;
    EXPECT_EQ(audio::readMp3Tags(dir / "missing.mp3").title, "");
}

TEST(Mp3Tags, LeadingTagSizeCountsHeaderAndBody)
{
    const std::string tag = audiotest::id3v2Tag(5000, "T");
    const std::string bytes = tag + audiotest::repeat(audiotest::silentFrame({}), 3);
    const auto tags = audio::readMp3Tags(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(tags.id3v2Size, tag.size());
    EXPECT_EQ(tags.title, "T");
}

TEST(Mp3Tags, LongTextsAreCutOnACharacterBoundary)
{
    std::string title;
    for (int i = 0; i < 200; ++i)
        title += "\xC3\xA9"; // 400 bytes
    const std::string bytes = audiotest::id3v2Tag(1000, title) + audiotest::silentFrame({});
    const auto tags = audio::readMp3Tags(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(tags.title.size(), 258u);
    EXPECT_EQ(tags.title.substr(0, 4), "\xC3\xA9\xC3\xA9");
}

} // namespace
