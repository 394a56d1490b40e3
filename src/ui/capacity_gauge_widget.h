#pragma once
#include <QWidget>

#include <cstdint>

#include "base/text_lookup.h"

namespace ui {

// The capacity gauge under the track list: an 80-minute scale ruled every
// 10 minutes, filled green up to 74 minutes and red beyond.
class CapacityGaugeWidget final : public QWidget {
    Q_OBJECT
public:
    explicit CapacityGaugeWidget(const base::TextLookup& texts, QWidget* parent = nullptr);

    void setSeconds(std::uint64_t seconds);
    std::uint64_t seconds() const { return seconds_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The labels are drawn from the texts: a language switch repaints.
    void changeEvent(QEvent* event) override;

private:
    const base::TextLookup& texts_;
    std::uint64_t seconds_ = 0;
};

} // namespace ui
