/*
 * Maps MediumKind values to and from their text names through a single table, and sorts kinds into
 * blank, rewritable and image-backed groups. Parsing scans the table in any case, so both "cd-r"
 * and "blank" give BlankCdR. Naming returns the first row of a kind, which is why BlankCdR is
 * written back as "cd-r".
 */
#include "vdrive/medium_kind.h"

#include "base/text_util.h"

namespace vdrive {

namespace {

struct KindName {
    MediumKind kind;
    std::string_view name;
};

// The first name of a kind is the one written.
constexpr KindName kKindNames[] = {
    {MediumKind::None, "none"},
    {MediumKind::BlankCdR, "cd-r"},
    {MediumKind::BlankCdR, "blank"},
    {MediumKind::BlankCdRw, "cd-rw"},
    {MediumKind::WrittenCdR, "written-cd-r"},
    {MediumKind::WrittenCdRw, "written-cd-rw"},
    {MediumKind::PressedDisc, "image"},
    {MediumKind::SpoiledCdR, "spoiled-cd-r"},
    {MediumKind::SpoiledCdRw, "spoiled-cd-rw"},
};

} // namespace

// Returns the kind of the first row whose name matches regardless of case, and nullopt when no row
// matches.
std::optional<MediumKind> parseMediumKind(std::string_view name)
{
    for (const auto& k : kKindNames)
        if (base::equalsIgnoreCase(k.name, name))
            return k.kind;
    return std::nullopt;
}

// The first row for the kind wins. A kind with no row falls back to "none", so the result can
// always be parsed again.
std::string mediumKindName(MediumKind kind)
{
    for (const auto& k : kKindNames)
        if (k.kind == kind)
            return std::string(k.name);
    return "none";
}

bool isBlankKind(MediumKind kind)
{
    return kind == MediumKind::BlankCdR || kind == MediumKind::BlankCdRw;
}

bool isRewritableKind(MediumKind kind)
{
    // The spoiled CD-RW counts as rewritable, unlike the spoiled CD-R.
    return kind == MediumKind::BlankCdRw || kind == MediumKind::WrittenCdRw || kind == MediumKind::SpoiledCdRw;
}

bool needsImage(MediumKind kind)
{
    // Blank and spoiled kinds need no image, and neither does an empty tray.
    return kind == MediumKind::WrittenCdR || kind == MediumKind::WrittenCdRw || kind == MediumKind::PressedDisc;
}

} // namespace vdrive
