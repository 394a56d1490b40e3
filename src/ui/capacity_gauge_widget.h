#pragma once
#include <QWidget>

#include <cstdint>

#include "base/text_lookup.h"

namespace ui {

// The capacity gauge under the track list: an 80-minute scale ruled every
// 10 minutes, filled green up to 74 minutes and red beyond for every row; the
// lower half of the bar is filled darker up to the length of the checked
// rows, which the next burn writes, and a line marks where that ends.
class CapacityGaugeWidget final : public QWidget {
    Q_OBJECT
public:
    explicit CapacityGaugeWidget(const base::TextLookup& texts, QWidget* parent = nullptr);

    void setSeconds(std::uint64_t seconds);
    std::uint64_t seconds() const { return seconds_; }
    void setCheckedSeconds(std::uint64_t seconds);
    std::uint64_t checkedSeconds() const { return checkedSeconds_; }
    // The bar's rectangle in the widget (for tests).
    QRect barRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The labels are drawn from the texts: a language switch repaints.
    void changeEvent(QEvent* event) override;

private:
    const base::TextLookup& texts_;
    std::uint64_t seconds_ = 0;
    std::uint64_t checkedSeconds_ = 0;
};

} // namespace ui
