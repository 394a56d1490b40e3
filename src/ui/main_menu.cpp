/*
 * Holds the two static tables the menus are built from: the main-menu entries and the track list's
 * context-menu entries. Each table is built once, on its first call, as a function-local static,
 * so the spans returned stay valid for the rest of the run.
 */
#include "ui/main_menu.h"

#include <vector>

#include "ui/main_window.h"

namespace ui {

std::span<const MenuEntry> mainMenuEntries()
{
    using C = Command;
    // Within each menu index, order is display order. MainWindow::buildMenus adds the entries in
    // this order, and mainMenuTexts numbers their language keys by it, so inserting an entry
    // shifts the item_NN key of every later one. A sixth field of true puts a separator before the
    // entry. Every entry listed here is marked available.
    static const std::vector<MenuEntry> entries = {
        {0, "&New CD Layout", QKeySequence(Qt::CTRL | Qt::Key_N), C::NewLayout, true},
        {0, "&Open CD Layout...", QKeySequence(Qt::CTRL | Qt::Key_O), C::OpenLayout, true},
        {0, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), C::Save, true},
        {0, "Save As...", {}, C::SaveAs, true},
        {0, "CD Text &Info...", {}, C::CdTextInfo, true, true},
        {0, "Print Cover...", {}, C::PrintCover, true},
        {0, "&Log", {}, C::Log, true},
        {0, "&Exit", {}, C::Exit, true, true},
        {1, "Add &Files...", QKeySequence(Qt::CTRL | Qt::Key_F), C::AddFiles, true},
        {1, "&Delete", QKeySequence(Qt::Key_Delete), C::Delete, true},
        {1, "Delete All", {}, C::DeleteAll, true},
        {1, "Move &Up", QKeySequence(Qt::CTRL | Qt::Key_Up), C::MoveUp, true, true},
        {1, "Move &Down", QKeySequence(Qt::CTRL | Qt::Key_Down), C::MoveDown, true},
        {1, "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), C::SelectAll, true, true},
        {1, "Select None", {}, C::SelectNone, true},
        {1, "&Clear Search Result", QKeySequence(Qt::CTRL | Qt::Key_R), C::ClearSearchResult, true, true},
        {1, "Property", QKeySequence(Qt::Key_Return), C::Property, true, true},
        {1, "Copy TOC to Clipboard", QKeySequence(Qt::CTRL | Qt::Key_C), C::CopyToc, true},
        {2, "&Burn Now!", QKeySequence(Qt::CTRL | Qt::Key_B), C::BurnNow, true},
        {2, "Play", QKeySequence(Qt::CTRL | Qt::Key_P), C::Play, true},
        {2, "&Import Audio CD...", QKeySequence(Qt::CTRL | Qt::Key_I), C::ImportAudioCd, true, true},
        {2, "Erase CD-RW...", {}, C::EraseCdRw, true, true},
        {2, "&Eject CD", QKeySequence(Qt::CTRL | Qt::Key_X), C::EjectCd, true, true},
        {2, "&Close CD-ROM", QKeySequence(Qt::CTRL | Qt::Key_Z), C::CloseTray, true},
        {2, "&Volume Control", QKeySequence(Qt::CTRL | Qt::Key_V), C::VolumeControl, true, true},
        {3, "&Options...", QKeySequence(Qt::CTRL | Qt::Key_Q), C::Options, true},
        {4, "&Content", QKeySequence(Qt::Key_F1), C::HelpContent, true},
        {4, "Check For &New Version", {}, C::CheckNewVersion, true, true},
        {4, "&About...", {}, C::About, true},
    };
    return entries;
}

std::span<const PopupEntry> popupMenuEntries()
{
    using C = Command;
    // These positions fix the "POPUP_MENU" keys item_01 onward, with separators not counted.
    // MainWindow walks this table in step with the popup's items when it enables them. A third
    // field of true puts a separator before the entry.
    static const std::vector<PopupEntry> entries = {
        {"Play", C::Play},
        {"Property", C::Property},
        {"&Delete", C::Delete, true},
        {"Move &Up", C::MoveUp},
        {"Move &Down", C::MoveDown},
        {"Select &All", C::SelectAll, true},
        {"Select None", C::SelectNone},
        {"Add &Files...", C::AddFiles, true},
        {"Copy TOC to Clipboard", C::CopyToc},
    };
    return entries;
}

} // namespace ui
