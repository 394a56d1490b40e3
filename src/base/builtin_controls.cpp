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
    {"IMPORT_DIALOG", "2", "Close"},
    {"INEXACT_MATCH_DIALOG", "1", "OK"},
    {"INEXACT_MATCH_DIALOG", "2", "Cancel"},
    {"INEXACT_MATCH_DIALOG", "Title", "Inexact Match"},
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
