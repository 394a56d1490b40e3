#include "layout/cue_album.h"

#include <gtest/gtest.h>

#include <map>

#include "disc/cd_audio.h"
#include "support/temp_dir.h"

namespace layout {
namespace {

// An inspector for typed audio files that knows each file's length in CD
// bytes by name, and fails for any other.
struct KnownFiles {
    std::map<std::string, std::uint64_t> audioBytes;

    InspectionResult operator()(const AddRequest& request) const
    {
        const auto found = audioBytes.find(std::filesystem::path(request.path).filename().string());
        if (found == audioBytes.end())
            return InspectionResult::failed("no such file: " + request.path);
        TrackItem item;
        item.path = request.path;
        item.fileType = FileType::Flac;
        item.stereo = true;
        item.sampleRate = 44100;
        item.audioBytes = found->second;
        item.byteLength = static_cast<std::uint32_t>((found->second / disc::kBytesPerSecond + 1) * disc::kBytesPerSecond);
        return InspectionResult::added(std::move(item));
    }
};

constexpr std::uint64_t kFrame = disc::kFrameBytes;

TEST(CueSheetParse, TextEncodingsRemLinesAndWhatLibcueDoesNotTell)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* title;
    } cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFTITLE \"Caf\xC3\xA9\"\n", "Caf\xC3\xA9"},
        {"Latin-1", "TITLE \"Caf\xE9\"\n", "Caf\xC3\xA9"},
        {"CRLF lines and REM", "REM COMMENT \"x\"\r\nTITLE \"Plain\"\r\n", "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CueSheet> sheet = parseCueSheet(
            c.bytes + "CATALOG 0123456789012\nFILE \"a b.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 00 00:10:00\n    INDEX 01 00:12:00\n"
                      "FILE \"c.bin\" MOTOROLA\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:00\n");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title, c.title);
        EXPECT_EQ(sheet->catalog, "0123456789012");
        ASSERT_EQ(sheet->tracks.size(), 3u);
        const CueSheetTrack& two = sheet->tracks[1];
        EXPECT_EQ(two.file, "a b.flac");
        EXPECT_EQ(two.pregap, 75);  // PREGAP next to INDEX 00: both kept
        EXPECT_EQ(two.index0, 750);
        EXPECT_EQ(two.index1, 900);
        EXPECT_EQ(two.fileLine, sheet->tracks[0].fileLine);
        EXPECT_EQ(sheet->tracks[2].fileType, CueFileType::Motorola);
        EXPECT_FALSE(sheet->tracks[2].audio);
    }
    EXPECT_FALSE(parseCueSheet(""));
    EXPECT_FALSE(parseCueSheet("TITLE \"no tracks\"\n"));
}

class CueAlbumTest : public ::testing::Test {
protected:
    CueAlbumResult read(const std::string& sheet)
    {
        testsupport::writeFile(dir / "album.cue", sheet);
        return readCueAlbum(dir / "album.cue", texts, files);
    }

    testsupport::TempDir dir;
    base::TextLookup texts;
    KnownFiles files{{{"album.flac", 1500 * kFrame + 400}, {"two.flac", 300 * kFrame}}};
};

TEST_F(CueAlbumTest, TracksArePartsOfTheirFilesWithTheirGapsAndCodes)
{
    const CueAlbumResult album = read("PERFORMER \"Band\"\nTITLE \"Album\"\nSONGWRITER \"Pen\"\n"
                                      "FILE \"album.flac\" WAVE\n"
                                      "  TRACK 01 AUDIO\n    PREGAP 00:03:00\n    INDEX 01 00:00:00\n"
                                      "  TRACK 02 AUDIO\n    ISRC USABC9912345\n    PERFORMER \"Guest\"\n"
                                      "    INDEX 00 00:05:25\n    INDEX 01 00:06:25\n    POSTGAP 00:00:10\n"
                                      "FILE \"two.flac\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:01:00\n");
    ASSERT_TRUE(album.ok()) << album.error;
    ASSERT_EQ(album.rows.size(), 3u);
    const struct {
        std::int32_t silence;
        std::uint64_t start;
        std::int32_t frames;
        std::int32_t pregap;
        std::int32_t postgap;
        const char* artist;
    } expected[] = {
        {75, 0, 400, 75, 0, "Band"},          // 3 s of PREGAP: 2 of them are the disc's own pause
        {0, 400, 1101, 75, 10, "Guest"},      // to the end of the file, its last partial frame included
        {0, 75, 225, 0, 0, "Band"},           // a file of its own, from its INDEX 01
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CueTrackInfo& cue = *album.rows[i].cue;
        EXPECT_EQ(cue.segment.leadingSilence, expected[i].silence);
        EXPECT_EQ(cue.segment.start, expected[i].start);
        EXPECT_EQ(cue.segment.frames, expected[i].frames);
        EXPECT_EQ(cue.pregap, expected[i].pregap);
        EXPECT_EQ(cue.postgap, expected[i].postgap);
        EXPECT_EQ(album.rows[i].artist, expected[i].artist);
        EXPECT_EQ(album.rows[i].byteLength, static_cast<std::uint32_t>(cue.frames()) * kFrame);
        EXPECT_EQ(cue.albumSongwriter, "Pen");
    }
    EXPECT_EQ(album.rows[1].cue->isrc, "USABC9912345");
    EXPECT_EQ(lengthColumnText(album.rows[1]), "  00:14.61");
}

TEST_F(CueAlbumTest, AlbumsThatCannotBeBurnedNameTheirFault)
{
    const struct {
        const char* name;
        std::string sheet;
        const char* reason;
    } cases[] = {
        {"no sheet", "garbage", "cannot be read"},
        {"a data track", "FILE \"album.flac\" WAVE\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", "Track 1 of"},
        {"beyond the file", "FILE \"two.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:04:00\n", "does not lie within"},
        {"indexes out of order", "FILE \"album.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n", "Track 1 of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CueAlbumResult album = read(c.sheet);
        EXPECT_FALSE(album.ok());
        EXPECT_TRUE(album.rows.empty());
        EXPECT_NE(album.error.find(c.reason), std::string::npos) << album.error;
    }
    const CueAlbumResult missing = read("FILE \"gone.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    EXPECT_NE(missing.error.find("no such file"), std::string::npos) << missing.error;
}

TEST_F(CueAlbumTest, TheSheetWrittenBackReadsAsTheSameAlbum)
{
    testsupport::writeFile(dir / "raw.bin", std::string(100 * kFrame, '\0'));
    const CueAlbumResult album = read("CATALOG 0123456789012\nTITLE \"Album\"\n"
                                      "FILE \"album.flac\" WAVE\n"
                                      "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 00 00:00:00\n    INDEX 01 00:01:00\n"
                                      "  TRACK 02 AUDIO\n    PREGAP 00:00:20\n    INDEX 00 00:05:25\n    INDEX 01 00:06:25\n"
                                      "FILE \"raw.bin\" BINARY\n  TRACK 03 AUDIO\n    ISRC USABC9912345\n"
                                      "    INDEX 01 00:00:00\n    POSTGAP 00:01:00\n");
    ASSERT_TRUE(album.ok()) << album.error;
    std::vector<const TrackItem*> rows;
    for (const TrackItem& row : album.rows)
        rows.push_back(&row);
    const std::string text = cueSheetText(rows, dir / "copy.cue");
    EXPECT_NE(text.find("FILE \"album.flac\" WAVE"), std::string::npos) << text;
    EXPECT_NE(text.find("FILE \"raw.bin\" BINARY"), std::string::npos) << text;

    testsupport::writeFile(dir / "copy.cue", text);
    const CueAlbumResult again = readCueAlbum(dir / "copy.cue", texts, files);
    ASSERT_TRUE(again.ok()) << again.error << "\n" << text;
    ASSERT_EQ(again.rows.size(), album.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.rows[i].cue, album.rows[i].cue);
        EXPECT_EQ(again.rows[i].title, album.rows[i].title);
    }
}

} // namespace
} // namespace layout
