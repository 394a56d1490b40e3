/*
 * Builds the English language file as INI text from the built-in message, menu and dialog tables.
 * Each value goes through languageFileValue, which escapes line breaks and tabs and quotes values
 * with blanks at either end.
 */
#include "ui/english_language_file.h"

#include <string_view>

#include "base/builtin_controls.h"
#include "base/builtin_strings.h"
#include "ui/main_menu_texts.h"

namespace ui {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string languageFileValue(std::string_view text)
{
    std::string value;
    for (char c : text) {
        if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else
            value += c;
    }
    // Quoting looks at the raw text, so a trailing line break counts as a blank and such a text is
    // written escaped and in quotes. "Saved" stays bare, while " Saved" is written in quotes.
    const bool quote = !text.empty()
        && (isBlank(text.front()) || isBlank(text.back()) || (text.front() == '"' && text.back() == '"'));
    return quote ? '"' + value + '"' : value;
}

std::string englishLanguageFileText()
{
    std::string out =
        "; Sonatrix language file: English.\n"
        "; Generated from the program's built-in texts (sonatrix-langfile); a\n"
        "; translation copies it and replaces the texts. \\n is a line break, \\t a\n"
        "; tab (in messages and menus); an empty or missing entry shows the English\n"
        "; text. Keep every %s, %d, ... of a message in its order.\n"
        "[General]\n"
        "Language=English\n";

    out += "\n[STRINGS]\n";
    for (const base::BuiltinString& message : base::builtinStrings())
        out += std::to_string(message.id) + '=' + languageFileValue(message.text) + '\n';

    out += "\n[MAIN_MENU]\n";
    for (const MenuText& item : mainMenuTexts())
        out += item.key + '=' + languageFileValue(item.builtIn) + '\n';

    std::string_view section;
    for (const base::BuiltinControlText& control : base::builtinControlTexts()) {
        // A section header is written whenever an entry's section differs from the one before it.
        // The table must therefore keep each section's entries together, or that section's header
        // would appear more than once.
        if (control.section != section) {
            section = control.section;
            out += "\n[" + std::string(section) + "]\n";
        }
        out += std::string(control.key) + '=' + languageFileValue(control.text) + '\n';
    }
    return out;
}

} // namespace ui
