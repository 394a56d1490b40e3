#include "app/about_text.h"

#include <FLAC/format.h>
#include <curl/curl.h>
#include <discid/discid.h>
#include <mpg123.h>
#include <sndfile.h>
#include <taglib/taglib.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "app/app_messages.h"
#include "device/device_messages.h"

namespace app {

namespace {

std::string dotted(int major, int minor, int patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// "name version" of every library linked in.
std::vector<std::string> libraryLines()
{
    return {
        "TagLib " + dotted(TAGLIB_MAJOR_VERSION, TAGLIB_MINOR_VERSION, TAGLIB_PATCH_VERSION),
        "libmpg123 (API " + std::to_string(MPG123_API_VERSION) + ")",
        std::string(sf_version_string()),
        std::string("libFLAC ") + FLAC__VERSION_STRING,
        std::string("libcurl ") + curl_version_info(CURLVERSION_NOW)->version,
        std::string(discid_get_version_string()),
        "nlohmann-json " + dotted(NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR, NLOHMANN_JSON_VERSION_PATCH),
    };
}

} // namespace

std::string aboutText(const base::TextLookup& texts, std::string_view toolkit)
{
    std::string text = texts.text(device::kTextVersionLine) + "\n" + texts.text(kTextAboutPurpose) + "\n\n"
        + texts.format(kTextAboutLicence, texts.text(kTextLicenceName).c_str()) + "\n\n" + texts.text(kTextAboutLibraries) + "\n";
    if (!toolkit.empty())
        text += "  " + std::string(toolkit) + "\n";
    for (const std::string& line : libraryLines())
        text += "  " + line + "\n";
    return text;
}

std::string newVersionText(const base::TextLookup& texts)
{
    return texts.format(kTextNewVersion, texts.text(device::kTextVersionLine).c_str());
}

} // namespace app
