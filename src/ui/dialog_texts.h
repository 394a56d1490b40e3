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
// else the built-in English text.
inline QString dialogText(const base::TextLookup& texts, const char* section, const char* key, const char* builtin)
{
    const std::string translated = texts.controlText(section, key);
    return translated.empty() ? QString::fromUtf8(builtin) : qtText(translated);
}

} // namespace ui
