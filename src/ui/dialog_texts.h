#pragma once
#include <QString>

#include <string>

#include "base/text_lookup.h"

namespace ui {

inline QString qtText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A dialog control's text from the language file's section for the dialog,
// else the built-in English text (base/builtin_controls.cpp).
inline QString dialogText(const base::TextLookup& texts, const char* section, const char* key)
{
    return qtText(texts.controlText(section, key));
}

} // namespace ui
