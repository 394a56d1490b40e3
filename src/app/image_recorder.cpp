/*
 * Finds, in the virtual drives file, the image-recorder section whose vendor and product match a
 * drive's INQUIRY strings, and reads the last image's path from that drive's state file.
 * findImageRecorder gives the name and image folder, and lastImage uses both to locate the state
 * file and read its "last" / "image" key.
 */
#include "app/image_recorder.h"

#include "base/ini_profile.h"
#include "base/text_util.h"

namespace app {

namespace {

bool yes(std::string_view value)
{
    const std::string v = base::toLowerAscii(base::trim(value));
    // Case and surrounding blanks are ignored: " Yes " and "ON" count, while "y" or an empty value
    // does not.
    return v == "yes" || v == "true" || v == "on" || v == "1";
}

// Relative folders are relative to the drives file's folder.
std::filesystem::path resolve(const std::filesystem::path& base, std::string_view value)
{
    const std::filesystem::path path(base::trim(value));
    // Example: "images" with the drives file in folder dir gives dir/images; an absolute value is
    // kept unchanged.
    return path.is_absolute() ? path : base / path;
}

// The drive's state file: its name with path separators made harmless.
std::filesystem::path stateFile(const ImageRecorder& recorder)
{
    std::string file;
    for (char c : recorder.name)
        file.push_back(c == '/' || c == '\\' ? '_' : c);
    return recorder.imageFolder / (file + ".state");
}

} // namespace

std::optional<ImageRecorder> findImageRecorder(const std::filesystem::path& drivesFile, std::string_view vendor,
                                               std::string_view product)
{
    const base::IniProfile drives(drivesFile);
    const std::filesystem::path folder = drivesFile.parent_path();
    for (const std::string& name : drives.sectionNames()) {
        if (!yes(drives.readString(name, "image_recorder")))
            continue;
        // Missing vendor or product keys default to the strings the default vdrive.ini writes;
        // both sides are trimmed and compared without case, so INQUIRY's padding blanks do not
        // matter.
        if (!base::equalsIgnoreCase(base::trim(drives.readString(name, "vendor", "SONATRIX")), base::trim(vendor))
            || !base::equalsIgnoreCase(base::trim(drives.readString(name, "product", "VIRTUAL CD-RW")),
                                       base::trim(product)))
            continue;
        // The first matching section in sectionNames order wins; later matches are never looked
        // at.
        return ImageRecorder{name, resolve(folder, drives.readString(name, "image_folder", "images"))};
    }
    return std::nullopt;
}

std::filesystem::path lastImage(const ImageRecorder& recorder)
{
    return base::IniProfile(stateFile(recorder)).readString("last", "image");
}

} // namespace app
