/*
 * Paints a jewel-case insert in millimetre coordinates onto any QPainter, then sends that painting
 * either to a PDF file or to a print preview. PageScale converts millimetres into the device's
 * dots using its vertical DPI, so the same drawing code serves both the PDF writer and the
 * printer. paintCover draws the front square first and the tray card below it. Each part frames
 * itself with cut lines, and the tray card adds rotated spine text and a track list whose line
 * height shrinks as the track count grows.
 */
#include "ui/cover_printer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

#include "ui/dialog_texts.h"

namespace ui {

namespace {

constexpr const char* kSection = "COVER_DIALOG";
constexpr double kMargin = 20.0;
constexpr double kFrontSize = 120.0;
constexpr double kCardWidth = 151.0;
constexpr double kCardHeight = 118.0;
constexpr double kSpineWidth = 6.5;
// The card starts 10 mm below the front, at 20 + 120 + 10 = 150 mm from the top, so it ends at 268
// mm, inside an A4 page's 297 mm.
constexpr double kCardTop = kMargin + kFrontSize + 10.0;

// Millimetres on the painter's device.
class PageScale {
public:
    // Both axes use the vertical DPI. At 300 dpi one millimetre is 300 / 25.4 ≈ 11.8 dots, so the
    // 120 mm front is about 1417 dots wide.
    explicit PageScale(const QPainter& painter) : dotsPerMm_(painter.device()->logicalDpiY() / 25.4) {}
    double operator()(double mm) const { return mm * dotsPerMm_; }
    QRectF rect(double x, double y, double width, double height) const
    {
        return {(*this)(x), (*this)(y), (*this)(width), (*this)(height)};
    }
    // A font whose line is about `mm` high.
    QFont font(double mm, bool bold = false) const
    {
        QFont font("Sans");
        // The pixel size is 80% of the line height, which leaves space between lines, and it never
        // drops below 1 because Qt needs a positive pixel size.
        font.setPixelSize(std::max(1, static_cast<int>((*this)(mm) * 0.8)));
        font.setBold(bold);
        return font;
    }

private:
    double dotsPerMm_;
};

void drawCutLines(QPainter& painter, const QRectF& area)
{
    painter.save();
    // A zero-width pen draws a cosmetic one-pixel line at any scale. Save and restore keep the
    // caller's pen and brush for the text that follows.
    painter.setPen(QPen(Qt::gray, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.restore();
}

void paintFront(QPainter& painter, const PageScale& mm, const layout::CoverContent& cover)
{
    const QRectF front = mm.rect(kMargin, kMargin, kFrontSize, kFrontSize);
    drawCutLines(painter, front);
    painter.setFont(mm.font(9, true));
    // The title and the artist go in separate bands of the front, inset 8 mm at the sides, and
    // each wraps within its band.
    painter.drawText(front.adjusted(mm(8), mm(25), -mm(8), -mm(60)), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(cover.albumTitle));
    painter.setFont(mm.font(6));
    painter.drawText(front.adjusted(mm(8), mm(65), -mm(8), -mm(25)), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(cover.albumArtist));
}

void paintSpine(QPainter& painter, const QRectF& spine, const QString& text, double rotation)
{
    painter.save();
    painter.translate(spine.center());
    painter.rotate(rotation);
    // After rotating about the spine's centre, a rectangle with the spine's width and height
    // swapped lets the text run along the spine's length. The text is elided to fit that length.
    const QRectF turned(-spine.height() / 2, -spine.width() / 2, spine.height(), spine.width());
    const QFontMetricsF metrics(painter.font());
    painter.drawText(turned, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, turned.width()));
    painter.restore();
}

void paintTrayCard(QPainter& painter, const PageScale& mm, const layout::CoverContent& cover,
                   const base::TextLookup& texts)
{
    const QRectF card = mm.rect(kMargin, kCardTop, kCardWidth, kCardHeight);
    drawCutLines(painter, card);
    const QRectF leftSpine = mm.rect(kMargin, kCardTop, kSpineWidth, kCardHeight);
    const QRectF rightSpine = mm.rect(kMargin + kCardWidth - kSpineWidth, kCardTop, kSpineWidth, kCardHeight);
    drawCutLines(painter, leftSpine);
    drawCutLines(painter, rightSpine);
    const QString spineText = QString::fromStdString(cover.albumArtist + " - " + cover.albumTitle);
    painter.setFont(mm.font(4));
    // The two spines rotate in opposite directions, so their text reads from opposite ends.
    paintSpine(painter, leftSpine, spineText, 270);
    paintSpine(painter, rightSpine, spineText, 90);

    // The track list fills the back between the spines; many tracks get smaller lines.
    const double left = kMargin + kSpineWidth + 6;
    const double width = kCardWidth - 2 * kSpineWidth - 12;
    const double top = kCardTop + 8;
    // The two extra lines cover the half-line gap and the total row that follow the tracks.
    const double lines = static_cast<double>(cover.tracks.size()) + 2;
    // The line height is capped at 5 mm. With 10 tracks, 102 / 12 = 8.5 gives 5 mm; with 30
    // tracks, 102 / 32 ≈ 3.2 mm.
    const double lineHeight = std::min(5.0, (kCardHeight - 16) / lines);
    painter.setFont(mm.font(lineHeight));
    const QFontMetricsF metrics(painter.font());
    const double numberWidth = mm(lineHeight * 2.2);
    // This leaves room for a length as wide as "000:00" plus 1 mm, so titles are elided before
    // they reach the right-aligned length.
    const double lengthWidth = metrics.horizontalAdvance("000:00") + mm(1);
    double y = top;
    for (const layout::CoverTrack& track : cover.tracks) {
        const QRectF row = mm.rect(left, y, width, lineHeight);
        const QRectF titleArea = row.adjusted(numberWidth, 0, -lengthWidth, 0);
        painter.drawText(QRectF(row.left(), row.top(), numberWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(track.number) + ".");
        painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(QString::fromStdString(track.title), Qt::ElideRight, titleArea.width()));
        // The length is right-aligned across the whole row, so it lands in the space the title
        // area leaves free.
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(track.length));
        y += lineHeight;
    }
    const QRectF totalRow = mm.rect(left, y + lineHeight * 0.5, width, lineHeight);
    painter.drawText(totalRow, Qt::AlignRight | Qt::AlignVCenter,
                     dialogText(texts, kSection, "1070") + " " + QString::fromStdString(cover.total));
}

} // namespace

void paintCover(QPainter& painter, const layout::CoverContent& cover, const base::TextLookup& texts)
{
    const PageScale mm(painter);
    painter.setPen(Qt::black);
    paintFront(painter, mm, cover);
    paintTrayCard(painter, mm, cover, texts);
}

bool writeCoverPdf(const QString& path, const layout::CoverContent& cover, const base::TextLookup& texts)
{
    {
        // The writer lives in this block so that it is destroyed, and its file finished, before
        // the size check below.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setTitle(QString::fromStdString(cover.albumTitle));
        writer.setCreator("Sonatrix");
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        paintCover(painter, cover, texts);
        if (!painter.end())
            return false;
    }
    // An empty or missing file after painting also counts as a failure.
    return QFile(path).size() > 0;
}

void runPrintCover(const layout::CoverContent& cover, const base::TextLookup& texts, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QString::fromStdString(cover.albumTitle));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(dialogText(texts, kSection, "Title"));
    // The lambda holds cover and texts by reference. That stays valid because exec() runs the
    // preview modally inside this function. The preview asks for a fresh painting on each refresh
    // and on printing.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        QPainter painter(target);
        paintCover(painter, cover, texts);
    });
    preview.exec();
}

} // namespace ui
