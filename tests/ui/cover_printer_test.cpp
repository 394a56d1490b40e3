#include "ui/cover_printer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "layout/track_list_model.h"
#include "support/temp_dir.h"

namespace ui {
namespace {

layout::TrackItem track(const char* title, const char* artist, std::uint32_t seconds, bool checked)
{
    layout::TrackItem item;
    item.title = title;
    item.artist = artist;
    item.byteLength = seconds * 176400;
    item.path = std::string("/music/") + (*title ? title : "untitled") + ".wav";
    item.initiallyChecked = checked;
    item.lengthExact = true;
    return item;
}

// The insert printed to PDF holds the album texts, the checked tracks with
// their numbers and lengths, and the total, as a PDF reader extracts them.
TEST(CoverPrinter, ThePdfHoldsTheAlbumTheNumberedTracksAndTheTotal)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const base::TextLookup texts;
    layout::TrackListModel tracks(texts);
    tracks.insertRow(track("Harbour Lights", "The Crew", 185, true));
    tracks.insertRow(track("Left Out", "Nobody", 60, false));
    tracks.insertRow(track("", "", 61, true)); // no title: the file name
    const layout::CoverContent cover = layout::coverContent(tracks, "Songs of the Sea", "The Crew");
    ASSERT_EQ(cover.tracks.size(), 2u);

    testsupport::TempDir dir;
    const QString pdf = QString::fromStdString((dir / "cover.pdf").string());
    ASSERT_TRUE(writeCoverPdf(pdf, cover, texts));
    QProcess extract;
    extract.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());

    for (const char* expected : {"Songs of the Sea", "The Crew", "1.", "The Crew - Harbour Lights", "03:05", "2.",
                                 "untitled", "01:01", "Total: 04:06"})
        EXPECT_TRUE(text.contains(expected)) << expected << " in\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Left Out")) << "unchecked rows are not burned, so not printed";
}

TEST(CoverPrinter, AnUnwritablePathIsReported)
{
    const base::TextLookup texts;
    layout::TrackListModel tracks(texts);
    const layout::CoverContent cover = layout::coverContent(tracks, "A", "B");
    testsupport::TempDir dir;
    EXPECT_FALSE(writeCoverPdf(QString::fromStdString((dir / "missing" / "cover.pdf").string()), cover, texts));
}

} // namespace
} // namespace ui
