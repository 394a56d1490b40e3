#include "layout/file_filters.h"

#include <gtest/gtest.h>

#include "base/text_lookup.h"
#include "support/temp_dir.h"

namespace layout {
namespace {

// Edit ▸ Add Files...: the first filter takes every file the layout does,
// under message 315's label; the others are the messages with their own patterns.
TEST(FileFiltersTest, AddFilesOffersEveryAudioFileFirstInTheCurrentLanguage)
{
    base::TextLookup english;
    EXPECT_EQ(addFilesFilter(english),
              "Audio files (*.wav *.mp3 *.flac *.ogg *.oga *.opus *.aif *.aiff *.aifc);;MP3 files (*.mp3);;"
              "WAVE files (*.wav);;FLAC, Ogg Vorbis, Opus and AIFF files "
              "(*.flac *.ogg *.oga *.opus *.aif *.aiff *.aifc)");

    testsupport::TempDir dir;
    testsupport::writeFile(dir / "lang.ini", "[STRINGS]\n315=Klangdateien\n316=MP3-Dateien\n");
    base::TextLookup german(dir / "lang.ini");
    const std::string filter = addFilesFilter(german);
    EXPECT_EQ(filter.rfind("Klangdateien (*.wav *.mp3 *.flac *.ogg *.oga *.opus *.aif *.aiff *.aifc);;MP3-Dateien "
                           "(*.mp3);;WAVE files (*.wav);;FLAC",
                           0),
              0u)
        << filter;
}

TEST(FileFiltersTest, TheFolderOfTheLastChosenFileIsKept)
{
    EXPECT_EQ(sourceFolderAfter({"/a/one.wav", "/b/c/two.mp3"}), "/b/c");
    EXPECT_EQ(sourceFolderAfter({}), "");
}

} // namespace
} // namespace layout
