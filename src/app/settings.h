#pragma once
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_paths.h"
#include "base/ini_profile.h"
#include "import/accuraterip_lookup.h"

// The user's options and the window geometry, kept in sntx_setting.ini. The
// file is read once when the main window starts and written back when the
// options are accepted and when the main window closes; in between every
// part of the program reads the values from a Settings object.
namespace app {

inline constexpr const char* kDefaultCddbServer = "gnudb.gnudb.org";
inline constexpr const char* kDefaultCddbEmail = "user@localhost";
inline constexpr const char* kDefaultMusicBrainzServer = "https://musicbrainz.org";
inline constexpr const char* kDefaultAlbumTitle = "Sonatrix Audio CD";
inline constexpr const char* kDefaultAlbumArtist = "Sonatrix";
inline constexpr int kMinRetryTimes = 1;
inline constexpr int kDefaultRetryTimes = 5;
inline constexpr int kMinMp3DecoderWatchDog = 409600;
// Normalisation percentages of full scale ("normalizeRatio", "minRatio",
// "maxRatio") are kept within these limits; above 100 the gain would push
// samples past full scale, at 0 or below there would be no gain at all.
inline constexpr int kMinNormalizePercent = 1;
inline constexpr int kMaxNormalizePercent = 100;
// Texts a user sees elsewhere are kept to these many bytes (paths are never cut).
inline constexpr std::size_t kMaxShortText = 259;
inline constexpr std::size_t kMaxLongText = 1023;

// Integer flags hold 0 (off) or non-zero (on) as the file stores them.
// Colours are 0x00BBGGRR. Strings are UTF-8.
struct Settings {
    // GENERAL
    int recorder = 0;          // "recorder": writer table index
    int driver = 0;            // "driver": 0 automatic, 1 session-at-once, 2 raw
    int normalizeAdvance = 1;  // "NormalizeAdvance"
    int normalizeRatio = 97;   // "normalizeRatio": target peak in percent
    int maxRatio = 99;         // "maxRatio"
    int minRatio = 90;         // "minRatio"
    int burnSpeed = 2;         // "BurnSpeed": speed table index 0-5
    int normalize = 1;         // "bNormalize"
    int simulate = 0;          // "bSimulate"
    int cdReader = 0;          // "nCDReader": import drive index
    std::string sourcePath;    // "SourcePath": last folder files were added from
    std::string layoutFolder;  // "LayoutPath": last folder a layout was opened from or saved to
    std::string replaceString = "_"; // "replaceStr1": for characters not allowed in file names
    int verify = 0;            // "bVerify": read the disc back and compare it after a real write
    int exactLength = 0;       // "ExactLength": tracks rounded up to whole frames, not seconds
    std::string resampler = "linear"; // "Resampler": "linear" or "soxr"
    int normalizeMode = 0;     // "NormalizeMode": 0 peak, 1 track loudness, 2 album loudness
    int loudnessTarget = -18;  // "LoudnessTarget": LUFS, -30 ... -5

    // MISC
    int backgroundColor = 15204327; // "BackgroundColor" (0xE7FFE7)
    int textColor = 6834182;        // "textColor" (0x684806)
    int songNameColor = 16443596;   // "songNameColor" (0xFAE8CC)
    int timeColor = 8301306;        // "timeColor" (0x7EAAFA)
    int retryTimes = kDefaultRetryTimes;         // "RetryTimes": read only
    int mp3DecoderWatchDog = kMinMp3DecoderWatchDog; // "MP3DecoderWatchDog"
    int burnProof = 0;              // "BurnProof"
    int checkBufferCapacity = 0;    // "CheckBufferCapacity"
    int listFile = 1;               // "ListFile"
    int forceCdText = 0;            // "ForceCDText"
    int writeCdText = 0;            // "bWriteCDText"
    std::string language;           // "Language": current language file
    std::string skin;               // "Skin": current skin description
    std::string helpFile;           // "HelpFile": the help pages' folder, read only
    std::string albumTitle = kDefaultAlbumTitle;   // "AlbumTitle"
    std::string albumArtist = kDefaultAlbumArtist; // "AlbumArtist"
    std::string searchFolder;       // "SearchFolder": the search pane's folder; empty: the home folder

    // CDDB
    std::string cddbServer = kDefaultCddbServer; // "Server"
    std::string queryScript = "/~cddb/cddb.cgi"; // "QueryScript"
    std::string email = kDefaultCddbEmail;       // "Email"
    int useProxy = 0;                            // "bProxy"
    std::string proxyServer;                     // "ProxyServer"
    int proxyPort = 80;                          // "ProxyPort"
    std::string musicBrainzServer = kDefaultMusicBrainzServer; // "MusicBrainzServer": web service URL
    std::string accurateRipServer = cdimport::kDefaultAccurateRipServer; // "AccurateRipServer": record URL base

    // Reader
    int cdRomType = 0;     // "CDRomType"
    int cdPlayerIni = 1;   // "CDPlayerINI": use the local CD-player database
    std::string tempDir;   // "TempDir": folder for extracted WAVE files
    int secureRip = 0;     // "SecureRip": read every run of an extraction until two reads agree
    int readCacheKB = 4096;          // "ReadCacheKB": the drive's audio cache secure mode reads past; 0: none
    int useC2 = 0;                   // "UseC2": re-read runs the drive flags with C2 errors
    int readOffset = 0;              // "ReadOffset": the drive's read offset in samples (-3000 ... 3000)
    std::string extractFormat = "wav"; // "ExtractFormat": "wav" or "flac"

    // Window
    int windowMaximized = 0; // "bMaximized"
    int windowX = 0;
    int windowY = 0;
    int windowWidth = 0;     // 0: the window keeps its own size
    int windowHeight = 0;
    int titleWidth = 150;
    int artistWidth = 120;
    int albumWidth = 120;
    int lengthWidth = 100;
    int locationWidth = 250;

    // Player
    int playerX = 500;
    int playerY = 370;
    int playerVolume = 100; // "Volume": the player's output volume in percent

    // Misc
    int splitX = 255;        // "SplitX"
    int searchPanel = 1;     // "SearchPanel"
    int useAspiManager = 0;  // "UseASPIManager"

    // "driver" as a choice: values other than 0, 1 and 2 count as 0.
    int driverChoice() const { return driver >= 0 && driver <= 2 ? driver : 0; }
    // "BurnSpeed" as an index into the six-entry speed table; others give 0.
    int burnSpeedIndex() const { return burnSpeed >= 0 && burnSpeed <= 5 ? burnSpeed : 0; }

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The whole numbers an integer setting may take, both ends included. The
// default range is empty: every number key states its own.
struct SettingRange {
    int low = 1;
    int high = 0;
    constexpr bool given() const { return low <= high; }
    constexpr bool holds(long long value) const { return value >= low && value <= high; }
};
inline constexpr SettingRange kAnyInt{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};

// What loading does with a number of the file outside its key's range (the
// file may have been edited by hand).
enum class OutOfRange {
    Keep,    // kept; its readers give it a meaning ("driver" 7 counts as 0)
    Clamp,   // moved to the nearest end of the range
    Default, // the default instead
};

// What a text may hold besides its length.
enum class TextRule {
    Any,
    FileNamePart, // no character a file name cannot hold (* : ? " | / \ < >, control characters)
};

// One key of the settings file, the member that holds it and its limits, in
// one entry: a number with its range, or a text with its length in bytes
// (cut to it when read; 0 for paths, which are never cut) and its rule.
struct SettingKey {
    std::string_view section;
    std::string_view name;
    int Settings::*number = nullptr;
    std::string Settings::*text = nullptr;
    SettingRange range;
    OutOfRange onLoad = OutOfRange::Keep;
    std::size_t maxBytes = 0;
    bool path = false;
    TextRule rule = TextRule::Any;
    // "RetryTimes" and "HelpFile": read, never written.
    bool readOnly() const;
};

// A number as a user or the file writes it: decimal with an optional sign,
// or hexadecimal after "0x" (colours), blanks around it ignored. Nothing for
// any other text or a number beyond int.
std::optional<int> parseSettingNumber(std::string_view text);

// Every key of the file, in reading order.
std::vector<SettingKey> settingKeys();

// The defaults, with the paths formed from the program's directories.
Settings defaultSettings(const AppPaths& paths);

// Reads every key of the profile, applying the defaults and each key's
// range as its entry says (the lower bounds of "RetryTimes" and
// "MP3DecoderWatchDog" among them); a lowest normalisation level above the
// highest is lowered to it. Creates the default temporary folder first, so
// that it always exists.
Settings loadSettings(const base::IniProfile& profile, const AppPaths& paths);
// loadSettings from paths.settingsFile().
Settings loadSettings(const AppPaths& paths);

// Writes every key except "RetryTimes" and "HelpFile" into the profile,
// keeping the file's other lines, and saves it; the system's reason when it
// could not be written.
base::WriteOutcome saveSettings(const Settings& settings, base::IniProfile& profile);
// saveSettings into paths.settingsFile(), creating the directory if needed.
base::WriteOutcome saveSettings(const Settings& settings, const AppPaths& paths);

} // namespace app
