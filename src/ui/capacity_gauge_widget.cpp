/*
 * Draws a horizontal capacity bar from two second counts: one for all rows and one for the checked
 * rows. The setters store a value and schedule a repaint only when it changes. paintEvent turns
 * each count into green and red extents with layout::gaugeExtents and maps them to pixels with
 * layout::gaugePixel. It draws the full fill across the bar, the checked fill across the bar's
 * lower half, and a rule of minute labels beneath it. barRect fixes the bar's geometry for both
 * painting and callers.
 */
#include "ui/capacity_gauge_widget.h"

#include <QEvent>
#include <QPainter>

#include "layout/capacity_gauge.h"
#include "ui/ui_messages.h"

namespace ui {

namespace {
const QColor kGreen(0x45, 0xB5, 0x2D);
const QColor kRed(0xD8, 0x24, 0x24);
const QColor kCheckedGreen(0x23, 0x5E, 0x16);
const QColor kCheckedRed(0x80, 0x10, 0x10);
const QColor kCheckedEnd(0x10, 0x10, 0x10);
constexpr int kBarHeight = 14;
constexpr int kMargin = 4;
} // namespace

CapacityGaugeWidget::CapacityGaugeWidget(const base::TextLookup& texts, QWidget* parent)
    : QWidget(parent), texts_(texts)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CapacityGaugeWidget::setSeconds(std::uint64_t seconds)
{
    if (seconds == seconds_)
        return;
    seconds_ = seconds;
    update();
}

void CapacityGaugeWidget::setCheckedSeconds(std::uint64_t seconds)
{
    if (seconds == checkedSeconds_)
        return;
    checkedSeconds_ = seconds;
    update();
}

QRect CapacityGaugeWidget::barRect() const
{
    // Leaves half the width of a two-digit label, plus 2 pixels, beside each end of the bar, so
    // labels centred on the first and last ticks are not clipped at the widget's edge.
    const int labelRoom = fontMetrics().horizontalAdvance(QStringLiteral("80")) / 2 + 2;
    return {kMargin + labelRoom, kMargin, width() - 2 * (kMargin + labelRoom), kBarHeight};
}

QSize CapacityGaugeWidget::sizeHint() const
{
    return {480, minimumSizeHint().height()};
}

QSize CapacityGaugeWidget::minimumSizeHint() const
{
    // The height covers the bar, one line of label text and three margins: above the bar, the tick
    // length below it, and below the labels.
    return {160, kBarHeight + fontMetrics().height() + 3 * kMargin};
}

void CapacityGaugeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

void CapacityGaugeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const QRect bar = barRect();
    // A widget narrower than the reserved label room leaves no bar, and nothing is drawn.
    if (bar.width() <= 0)
        return;

    p.fillRect(bar, palette().base());
    const layout::GaugeExtents e = layout::gaugeExtents(seconds_);
    const int greenEnd = layout::gaugePixel(e.greenEnd, bar.width());
    const int redEnd = layout::gaugePixel(e.redEnd, bar.width());
    p.fillRect(QRect(bar.left(), bar.top(), greenEnd, bar.height()), kGreen);
    // The red part appears only when the count runs past the green end, that is, when redEnd
    // exceeds greenEnd.
    if (redEnd > greenEnd)
        p.fillRect(QRect(bar.left() + greenEnd, bar.top(), redEnd - greenEnd, bar.height()), kRed);

    // The checked rows: a darker fill in the lower half and a line at its end.
    const layout::GaugeExtents c = layout::gaugeExtents(checkedSeconds_);
    const int checkedGreenEnd = layout::gaugePixel(c.greenEnd, bar.width());
    const int checkedRedEnd = layout::gaugePixel(c.redEnd, bar.width());
    const int half = bar.height() / 2;
    p.fillRect(QRect(bar.left(), bar.top() + half, checkedGreenEnd, bar.height() - half), kCheckedGreen);
    if (checkedRedEnd > checkedGreenEnd)
        p.fillRect(QRect(bar.left() + checkedGreenEnd, bar.top() + half, checkedRedEnd - checkedGreenEnd,
                         bar.height() - half),
                   kCheckedRed);
    // The end marker is 2 pixels wide and starts one pixel left of the checked end, so it
    // straddles that end. It spans the full bar height. It is skipped when there are no checked
    // rows or when their end maps to pixel 0.
    if (checkedSeconds_ > 0 && checkedRedEnd > 0)
        p.fillRect(QRect(bar.left() + checkedRedEnd - 1, bar.top(), 2, bar.height()), kCheckedEnd);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    // Ticks every 10 minutes, labelled "0 min", "10", "20", ... "80".
    p.setPen(palette().color(QPalette::WindowText));
    // This is the number of tick intervals; the loop draws one more mark than this. For an
    // 80-minute scale ruled every 10 minutes, that gives 8 intervals and 9 marks.
    const int ticks = static_cast<int>(layout::kGaugeScaleSeconds / 60 / layout::kGaugeTickMinutes);
    for (int i = 0; i <= ticks; ++i) {
        // Mapping over width - 1 puts the last tick on the bar's last pixel column instead of one
        // pixel past it.
        const int x = bar.left() + layout::gaugePixel(static_cast<double>(i) / ticks, bar.width() - 1);
        p.drawLine(x, bar.bottom() + 1, x, bar.bottom() + kMargin);
        const int minutes = i * layout::kGaugeTickMinutes;
        const QString label = i == 0 ? QString::fromStdString(texts_.format(kTextMinutesLabel, 0))
                                     : QString::number(minutes);
        const int w = fm.horizontalAdvance(label);
        // "0 min" starts under its tick; the numbers are centred on theirs.
        const int left = i == 0 ? x - fm.horizontalAdvance(QStringLiteral("0")) / 2 : x - w / 2;
        p.drawText(QRect(left, bar.bottom() + kMargin, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

} // namespace ui
