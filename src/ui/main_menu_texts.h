#pragma once
#include <string>
#include <vector>

namespace ui {

struct MenuEntry;

// One text of the main menu as the language file's "MAIN_MENU" section
// numbers it: the menu titles and their entries in menu order, item_01 the
// first title, item_02 its first entry, and so on.
struct MenuText {
    std::string key;          // "item_01"
    const char* builtIn;      // the English text
    int menu;                 // the menu it belongs to
    const MenuEntry* entry;   // null for the menu's title
};

std::vector<MenuText> mainMenuTexts();

} // namespace ui
