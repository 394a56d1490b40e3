#pragma once
#include <string>
#include <string_view>

namespace ui {

// The complete English language file, Language/lang_eng.ini, made from the
// built-in tables: every numbered message ("STRINGS"), the main menu
// ("MAIN_MENU") and every dialog section. The shipped file is this text
// (the sonatrix-langfile program writes it, a test compares them).
std::string englishLanguageFileText();

// A text as a language file writes it: line breaks and tabs as backslash-n
// and backslash-t, in double quotes when blanks at either end would
// otherwise be trimmed away on reading (or when it is quoted itself).
std::string languageFileValue(std::string_view text);

} // namespace ui
