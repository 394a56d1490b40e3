#pragma once
#include <QKeySequence>

#include <span>

namespace ui {

enum class Command;

// One entry of the main menu: the menu it sits in (0 File, 1 Edit, 2 Action,
// 3 Preference, 4 Help), its built-in text, its accelerator and whether the
// command works in this build (the others are shown disabled).
struct MenuEntry {
    int menu;
    const char* text;
    QKeySequence accelerator;
    Command command;
    bool available;
    bool separatorBefore = false;
};

inline constexpr const char* kMenuTitles[] = {"&File", "&Edit", "&Action", "&Preference", "&Help"};

std::span<const MenuEntry> mainMenuEntries();

// One entry of the track list's context menu: its built-in text and the
// main-menu command it runs (enabled as that command is).
struct PopupEntry {
    const char* text;
    Command command;
    bool separatorBefore = false;
};

std::span<const PopupEntry> popupMenuEntries();

} // namespace ui
