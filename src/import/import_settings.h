#pragma once
#include <filesystem>
#include <string>

#include "import/accuraterip_lookup.h"
#include "import/extract_job.h"

// The settings the CD import reads, taken from the settings file by the front
// end; the import dialog changes the reader, the secure mode and the form of
// "TempDir", which the front end keeps.
namespace cdimport {

struct ImportSettings {
    int reader = 0;                        // "nCDReader": index in the table of all CD devices
    int useAspiManager = 0;                // "UseASPIManager": which transport is made
    bool useCdPlayerDatabase = true;       // "CDPlayerINI"
    std::filesystem::path cdPlayerDatabase; // Cdplayer.ini in the writable directory

    // CDDB
    std::string cddbServer;                // "Server"
    std::string queryScript;               // "QueryScript"
    std::string email;                     // "Email"
    bool useProxy = false;                 // "bProxy"
    std::string proxyServer;               // "ProxyServer"
    int proxyPort = 80;                    // "ProxyPort"
    std::string musicBrainzServer;         // "MusicBrainzServer"

    // Extraction
    std::string tempDir;                   // "TempDir"
    std::string replaceString = "_";       // "replaceStr1"
    bool secure = false;                   // "SecureRip"
    int readCacheKilobytes = 4096;         // "ReadCacheKB": the drive's audio cache; 0: none
    bool useC2 = false;                    // "UseC2"
    int readOffset = 0;                    // "ReadOffset": samples
    TrackFormat format = TrackFormat::Wave; // "ExtractFormat": "wav" or "flac"
    std::string accurateRipServer = kDefaultAccurateRipServer; // "CDDB.AccurateRipServer"
    bool accurateRip = false;              // verify the rip (the dialog's check box, --accuraterip)
    ExistingFile existingFiles = ExistingFile::Ask; // a track file that exists: ask, or the command line's rule

    friend bool operator==(const ImportSettings&, const ImportSettings&) = default;
};

// The AccurateRip server as the settings name it, reached through the CDDB proxy settings.
inline AccurateRipServer accurateRipServerOf(const ImportSettings& settings)
{
    AccurateRipServer server;
    server.url = settings.accurateRipServer;
    server.useProxy = settings.useProxy;
    server.proxyHost = settings.proxyServer;
    server.proxyPort = settings.proxyPort;
    return server;
}

} // namespace cdimport
