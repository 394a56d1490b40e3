#include "app/import_settings_io.h"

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
    return i;
}

void keepImportSettings(const cdimport::ImportSettings& used, Settings& settings)
{
    settings.cdReader = used.reader;
    settings.secureRip = used.secure ? 1 : 0;
    settings.tempDir = used.tempDir;
}

} // namespace app
