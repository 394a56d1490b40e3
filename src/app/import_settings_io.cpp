/*
 * Maps Settings to the CD import's ImportSettings and back. importSettingsFrom fills in defaults
 * and holds values within bounds, while keepImportSettings copies back only the reader, secure
 * mode, format and temporary folder.
 */
#include "app/import_settings_io.h"

#include <algorithm>

#include "import/offset_scan.h"

namespace app {

cdimport::ImportSettings importSettingsFrom(const Settings& s, const AppPaths& paths)
{
    cdimport::ImportSettings i;
    i.reader = s.cdReader;
    i.useAspiManager = s.useAspiManager;
    i.useCdPlayerDatabase = s.cdPlayerIni != 0;
    i.cdPlayerDatabase = paths.cdPlayerDatabase();
    i.cddbServer = s.cddbServer;
    i.queryScript = s.queryScript;
    i.email = s.email;
    i.useProxy = s.useProxy != 0;
    i.proxyServer = s.proxyServer;
    i.proxyPort = s.proxyPort;
    i.musicBrainzServer = s.musicBrainzServer;
    // An empty "TempDir" would put the files at the root of the file system.
    i.tempDir = s.tempDir.empty() ? paths.tempDir.string() : s.tempDir;
    i.replaceString = s.replaceString;
    i.secure = s.secureRip != 0;
    // A negative cache size in the file becomes 0.
    i.readCacheKilobytes = std::max(s.readCacheKB, 0);
    i.useC2 = s.useC2 != 0;
    // The read offset is held within plus or minus kMaxReadOffset whatever the file holds.
    i.readOffset = std::clamp(s.readOffset, -cdimport::kMaxReadOffset, cdimport::kMaxReadOffset);
    // Only the exact lowercase "flac" selects FLAC; anything else, including "FLAC" or empty,
    // means WAVE.
    i.format = s.extractFormat == "flac" ? cdimport::TrackFormat::Flac : cdimport::TrackFormat::Wave;
    // An empty server setting falls back to the import's default server.
    i.accurateRipServer = s.accurateRipServer.empty() ? cdimport::kDefaultAccurateRipServer : s.accurateRipServer;
    return i;
}

void keepImportSettings(const cdimport::ImportSettings& used, Settings& settings)
{
    settings.cdReader = used.reader;
    settings.secureRip = used.secure ? 1 : 0;
    settings.extractFormat = used.format == cdimport::TrackFormat::Flac ? "flac" : "wav";
    // This stores the resolved folder, so an empty TempDir read in comes back as the default
    // folder's path unless the dialog changed it.
    settings.tempDir = used.tempDir;
}

} // namespace app
