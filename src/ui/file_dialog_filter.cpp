#include "ui/file_dialog_filter.h"

namespace ui {

QString dialogFilter(const std::string& message, const QString& patterns)
{
    QString text = QString::fromStdString(message).trimmed();
    const qsizetype open = text.lastIndexOf('(');
    if (text.endsWith(')') && open >= 0) {
        QString inside = text.mid(open + 1, text.size() - open - 2);
        inside.replace(';', ' ');
        return text.left(open + 1) + inside + ")";
    }
    return text + " (" + patterns + ")";
}

} // namespace ui
