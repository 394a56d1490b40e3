/*
 * Converts between Qt and standard strings around layout::fileFilter, which builds the filter
 * text.
 */
#include "ui/file_dialog_filter.h"

#include "layout/file_filters.h"

namespace ui {

QString dialogFilter(const std::string& message, const QString& patterns)
{
    return QString::fromStdString(layout::fileFilter(message, patterns.toStdString()));
}

} // namespace ui
