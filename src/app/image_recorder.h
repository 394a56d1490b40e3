#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Sonatrix's virtual image recorder as the windows name it: a burn to it
// writes a disc image, and the success page, the log and the status bar say
// where. Read from the virtual drives' file (vdrive.ini) and the drive's
// state file, which the virtual drive keeps in its image folder.
namespace app {

struct ImageRecorder {
    std::string name;                   // the drive's section in vdrive.ini
    std::filesystem::path imageFolder;  // where its images go
};

// The image recorder of the drives file that answers with these INQUIRY
// strings (trailing blanks ignored); nothing when the writer is not one.
std::optional<ImageRecorder> findImageRecorder(const std::filesystem::path& drivesFile, std::string_view vendor,
                                               std::string_view product);

// The .cue file of the image the recorder wrote last; empty when none.
std::filesystem::path lastImage(const ImageRecorder& recorder);

} // namespace app
