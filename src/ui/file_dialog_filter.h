#pragma once
#include <QString>

#include <string>

namespace ui {

// A file-dialog filter from a message and its patterns: a message that ends
// in its own "(...)" keeps it, with ";" turned into the blanks Qt expects.
QString dialogFilter(const std::string& message, const QString& patterns);

} // namespace ui
