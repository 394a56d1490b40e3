/*
 * Lists every main-menu text in the numbering the language file uses: each menu title followed by
 * that menu's entries from mainMenuEntries.
 */
#include "ui/main_menu_texts.h"

#include <cstdio>
#include <iterator>

#include "ui/main_menu.h"

namespace ui {

std::vector<MenuText> mainMenuTexts()
{
    std::vector<MenuText> texts;
    auto add = [&texts](const char* builtIn, int menu, const MenuEntry* entry) {
        char key[24];
        // Keys number by position so far: the File title is item_01 and its first entry item_02.
        std::snprintf(key, sizeof key, "item_%02zu", texts.size() + 1);
        texts.push_back({key, builtIn, menu, entry});
    };
    for (int m = 0; m < static_cast<int>(std::size(kMenuTitles)); ++m) {
        add(kMenuTitles[m], m, nullptr);
        for (const MenuEntry& entry : mainMenuEntries())
            if (entry.menu == m)
                add(entry.text, m, &entry);
    }
    return texts;
}

} // namespace ui
