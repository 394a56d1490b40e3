#pragma once
#include <QDialog>

#include <array>

#include "base/text_lookup.h"
#include "layout/general_properties.h"

class QLabel;
class QTabWidget;

namespace ui {

// The property sheet of a track: its "General" page.
class PropertiesDialog final : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(const layout::GeneralProperties& page, const base::TextLookup& texts, QWidget* parent = nullptr);

    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    const base::TextLookup& texts_;
    QTabWidget* tabs_ = nullptr;
    // Name, location, type, size and length.
    std::array<QLabel*, 5> captions_{};
};

} // namespace ui
