#pragma once
#include <filesystem>
#include <string>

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
};

} // namespace cdimport
