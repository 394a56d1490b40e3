#pragma once
#include <QDialog>

#include "base/text_lookup.h"
#include "layout/general_properties.h"

namespace ui {

// The property sheet of a track: its "General" page.
class PropertiesDialog final : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(const layout::GeneralProperties& page, const base::TextLookup& texts, QWidget* parent = nullptr);
};

} // namespace ui
