#include "base/builtin_controls.h"

#include <algorithm>
#include <iterator>

#include "base/text_util.h"

namespace base {

namespace {

using Entry = BuiltinControlText;

// Sorted by section, then key (plain byte order). New dialogs add their
// section here; the English language file is generated from this table.
constexpr Entry kControls[] = {
    {"ABOUT_DIALOG", "Title", "About Sonatrix"},
    {"CD_TEXT_INFO_DLG", "1050", "Album title:"},
    {"CD_TEXT_INFO_DLG", "1051", "Album artist:"},
    {"CD_TEXT_INFO_DLG", "Title", "CD Text Information"},
    {"COVER_DIALOG", "1070", "Total:"},
    {"COVER_DIALOG", "Title", "Print Cover"},
    {"ERASE_DIALOG", "1", "Please select the erase method to be used"},
    {"ERASE_DIALOG", "2", "Cancel"},
    {"ERASE_DIALOG", "Title", "Erase CD-RW"},
    {"EXTRACT_DIALOG", "1000", "Current track:"},
    {"EXTRACT_DIALOG", "1001", "Time Elapsed:"},
    {"EXTRACT_DIALOG", "1002", "Time Estimated:"},
    {"EXTRACT_DIALOG", "2", "Cancel"},
    {"EXTRACT_DIALOG", "Title", "Extracting Audio Track"},
    {"IMPORT_DIALOG", "1000", "Device:"},
    {"IMPORT_DIALOG", "1001", "Play CD Track"},
    {"IMPORT_DIALOG", "1002", "Stop"},
    {"IMPORT_DIALOG", "1003", "Eject CD"},
    {"IMPORT_DIALOG", "1004", "Load CD tracks again"},
    {"IMPORT_DIALOG", "1005", "Query CDDB Online"},
    {"IMPORT_DIALOG", "1006", "Query MusicBrainz"},
    {"IMPORT_DIALOG", "1007", "Extract CD Track"},
    {"IMPORT_DIALOG", "1008", "Secure mode: read every block until two reads agree"},
    {"IMPORT_DIALOG", "1009", "Verify the tracks with the AccurateRip database"},
    {"IMPORT_DIALOG", "1010", "Write FLAC files (else WAVE)"},
    {"IMPORT_DIALOG", "2", "Close"},
    {"INEXACT_MATCH_DIALOG", "1", "OK"},
    {"INEXACT_MATCH_DIALOG", "2", "Cancel"},
    {"INEXACT_MATCH_DIALOG", "Title", "Inexact Match"},
    {"NEW_VERSION_DIALOG", "Title", "Check For New Version"},
    {"OPTIONS_CDDB", "1020", "CDDB server:"},
    {"OPTIONS_CDDB", "1021", "Query script:"},
    {"OPTIONS_CDDB", "1022", "E-mail:"},
    {"OPTIONS_CDDB", "1023", "Use a proxy server"},
    {"OPTIONS_CDDB", "1024", "Proxy host:"},
    {"OPTIONS_CDDB", "1025", "Proxy port:"},
    {"OPTIONS_CDDB", "1026", "MusicBrainz server:"},
    {"OPTIONS_CDDB", "Title", "CDDB"},
    {"OPTIONS_CDREADER", "1010", "Reader:"},
    {"OPTIONS_CDREADER", "1011", "Type:"},
    {"OPTIONS_CDREADER", "1012", "Enable CDPlayer.ini"},
    {"OPTIONS_CDREADER", "1013", "Folder for extracted tracks:"},
    {"OPTIONS_CDREADER", "1014", "Secure extraction (read until two reads agree)"},
    {"OPTIONS_CDREADER", "1015", "Browse..."},
    {"OPTIONS_CDREADER", "1016", "In file names, replace * : ? \" | / \\ < > with:"},
    {"OPTIONS_CDREADER", "1019", "Read offset (samples):"},
    {"OPTIONS_CDREADER", "1020", "Drive read cache (KB):"},
    {"OPTIONS_CDREADER", "1021", "Secure extraction uses the drive's C2 error pointers"},
    {"OPTIONS_CDREADER", "1022", "Find the read offset with AccurateRip"},
    {"OPTIONS_CDREADER", "1023", "Stop"},
    {"OPTIONS_CDREADER", "Title", "CD Reader"},
    {"OPTIONS_CDWRITER", "1000", "Recorder:"},
    {"OPTIONS_CDWRITER", "1001", "Driver:"},
    {"OPTIONS_CDWRITER", "1002", "Writing speed:"},
    {"OPTIONS_CDWRITER", "1003", "Check buffer capacity"},
    {"OPTIONS_CDWRITER", "1004", "BurnProof (buffer-underrun protection)"},
    {"OPTIONS_CDWRITER", "Title", "CD Writer"},
    {"OPTIONS_DIALOG", "Title", "Options"},
    {"OPTIONS_MISC", "1030", "Use ASPI manager if detected"},
    {"OPTIONS_MISC", "1031", "List background colour..."},
    {"OPTIONS_MISC", "1032", "List text colour..."},
    {"OPTIONS_MISC", "1033", "Title display colour..."},
    {"OPTIONS_MISC", "1034", "Time display colour..."},
    {"OPTIONS_MISC", "1035", "List the MP3 files of a chosen folder"},
    {"OPTIONS_MISC", "1036", "Offer CD-TEXT for every recorder"},
    {"OPTIONS_MISC", "1037", "Normalize to (%):"},
    {"OPTIONS_MISC", "1038", "Highest level (%):"},
    {"OPTIONS_MISC", "1039", "Lowest level (%):"},
    {"OPTIONS_MISC", "1040", "MP3 watchdog (bytes):"},
    {"OPTIONS_MISC", "Title", "Misc."},
    {"POPUP_MENU", "item_01", "Play"},
    {"POPUP_MENU", "item_02", "Property"},
    {"POPUP_MENU", "item_03", "&Delete"},
    {"POPUP_MENU", "item_04", "Move &Up"},
    {"POPUP_MENU", "item_05", "Move &Down"},
    {"POPUP_MENU", "item_06", "Select &All"},
    {"POPUP_MENU", "item_07", "Select None"},
    {"POPUP_MENU", "item_08", "Add &Files..."},
    {"POPUP_MENU", "item_09", "Copy TOC to Clipboard"},
    {"PROPERTY_ID3TAG", "1060", "Title:"},
    {"PROPERTY_ID3TAG", "1061", "Artist:"},
    {"PROPERTY_ID3TAG", "1062", "Album:"},
    {"PROPERTY_ID3TAG", "1063", "Year:"},
    {"PROPERTY_ID3TAG", "1064", "Track:"},
    {"PROPERTY_ID3TAG", "1065", "Genre:"},
    {"PROPERTY_ID3TAG", "1066", "Comment:"},
    {"PROPERTY_ID3TAG", "Title", "ID3 Tag"},
};

constexpr bool sorted()
{
    for (std::size_t i = 1; i < std::size(kControls); ++i) {
        const Entry& a = kControls[i - 1];
        const Entry& b = kControls[i];
        if (a.section > b.section || (a.section == b.section && a.key >= b.key))
            return false;
    }
    return true;
}
static_assert(sorted(), "the table must be sorted by section and key without duplicates");

} // namespace

std::span<const BuiltinControlText> builtinControlTexts()
{
    return kControls;
}

std::string_view builtinControlText(std::string_view section, std::string_view key)
{
    const auto found = std::find_if(std::begin(kControls), std::end(kControls), [&](const Entry& entry) {
        return equalsIgnoreCase(entry.section, section) && equalsIgnoreCase(entry.key, key);
    });
    return found == std::end(kControls) ? std::string_view() : found->text;
}

} // namespace base
