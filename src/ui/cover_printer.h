#pragma once
#include <QString>

#include "base/text_lookup.h"
#include "layout/cover_content.h"

class QPainter;
class QWidget;

namespace ui {

// The jewel-case insert on one A4 page: the front (120 × 120 mm) with the
// album title and artist, and the tray card (151 × 118 mm) with a 6.5 mm
// spine at either side, the numbered tracks, their lengths and the total.
// Both parts carry thin cutting lines.
void paintCover(QPainter& painter, const layout::CoverContent& cover, const base::TextLookup& texts);

// Writes the insert as a PDF file; false when it cannot be written.
bool writeCoverPdf(const QString& path, const layout::CoverContent& cover, const base::TextLookup& texts);

// File ▸ Print Cover...: the print preview, with the print dialog (a
// printer, or a PDF file) behind its print button.
void runPrintCover(const layout::CoverContent& cover, const base::TextLookup& texts, QWidget* parent);

} // namespace ui
