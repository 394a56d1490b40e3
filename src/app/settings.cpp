#include "app/settings.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>

#include "base/text_util.h"

namespace app {

namespace {

using Key = SettingKey;

constexpr Key intKey(std::string_view section, std::string_view name, int Settings::*member)
{
    return {section, name, member, nullptr, 0};
}
constexpr Key textKey(std::string_view section, std::string_view name, std::string Settings::*member,
                      std::size_t maxBytes)
{
    return {section, name, nullptr, member, maxBytes};
}
constexpr Key pathKey(std::string_view section, std::string_view name, std::string Settings::*member)
{
    return {section, name, nullptr, member, 0};
}

// The reading order.
constexpr Key kGeneralKeys[] = {
    intKey("GENERAL", "recorder", &Settings::recorder),
    intKey("GENERAL", "driver", &Settings::driver),
    intKey("GENERAL", "NormalizeAdvance", &Settings::normalizeAdvance),
    intKey("GENERAL", "normalizeRatio", &Settings::normalizeRatio),
    intKey("GENERAL", "maxRatio", &Settings::maxRatio),
    intKey("GENERAL", "minRatio", &Settings::minRatio),
    intKey("GENERAL", "BurnSpeed", &Settings::burnSpeed),
    intKey("GENERAL", "bNormalize", &Settings::normalize),
    intKey("GENERAL", "bSimulate", &Settings::simulate),
    intKey("GENERAL", "nCDReader", &Settings::cdReader),
    pathKey("GENERAL", "SourcePath", &Settings::sourcePath),
    textKey("GENERAL", "replaceStr1", &Settings::replaceString, kMaxLongText),
    pathKey("GENERAL", "LayoutPath", &Settings::layoutFolder),
};

constexpr Key kMiscKeys[] = {
    intKey("MISC", "BackgroundColor", &Settings::backgroundColor),
    intKey("MISC", "textColor", &Settings::textColor),
    intKey("MISC", "songNameColor", &Settings::songNameColor),
    intKey("MISC", "timeColor", &Settings::timeColor),
    intKey("MISC", "RetryTimes", &Settings::retryTimes),
    intKey("MISC", "MP3DecoderWatchDog", &Settings::mp3DecoderWatchDog),
    intKey("MISC", "BurnProof", &Settings::burnProof),
    intKey("MISC", "CheckBufferCapacity", &Settings::checkBufferCapacity),
    intKey("MISC", "ListFile", &Settings::listFile),
    intKey("MISC", "ForceCDText", &Settings::forceCdText),
    intKey("MISC", "bWriteCDText", &Settings::writeCdText),
    pathKey("MISC", "Language", &Settings::language),
    pathKey("MISC", "Skin", &Settings::skin),
    pathKey("MISC", "HelpFile", &Settings::helpFile),
    textKey("MISC", "AlbumTitle", &Settings::albumTitle, kMaxShortText),
    textKey("MISC", "AlbumArtist", &Settings::albumArtist, kMaxShortText),
};

constexpr Key kCddbKeys[] = {
    textKey("CDDB", "Server", &Settings::cddbServer, kMaxLongText),
    textKey("CDDB", "QueryScript", &Settings::queryScript, kMaxLongText),
    textKey("CDDB", "Email", &Settings::email, kMaxLongText),
    intKey("CDDB", "bProxy", &Settings::useProxy),
    textKey("CDDB", "ProxyServer", &Settings::proxyServer, kMaxLongText),
    intKey("CDDB", "ProxyPort", &Settings::proxyPort),
    textKey("CDDB", "MusicBrainzServer", &Settings::musicBrainzServer, kMaxLongText),
    textKey("CDDB", "AccurateRipServer", &Settings::accurateRipServer, kMaxLongText),
};

constexpr Key kReaderKeys[] = {
    intKey("Reader", "CDRomType", &Settings::cdRomType),
    intKey("Reader", "CDPlayerINI", &Settings::cdPlayerIni),
    pathKey("Reader", "TempDir", &Settings::tempDir),
    intKey("Reader", "SecureRip", &Settings::secureRip),
    intKey("Reader", "ReadCacheKB", &Settings::readCacheKB),
    intKey("Reader", "UseC2", &Settings::useC2),
    intKey("Reader", "ReadOffset", &Settings::readOffset),
    textKey("Reader", "ExtractFormat", &Settings::extractFormat, kMaxShortText),
};

constexpr Key kWindowKeys[] = {
    intKey("Window", "bMaximized", &Settings::windowMaximized),
    intKey("Window", "x", &Settings::windowX),
    intKey("Window", "y", &Settings::windowY),
    intKey("Window", "width", &Settings::windowWidth),
    intKey("Window", "height", &Settings::windowHeight),
    intKey("Window", "TitleWidth", &Settings::titleWidth),
    intKey("Window", "ArtistWidth", &Settings::artistWidth),
    intKey("Window", "AlbumWidth", &Settings::albumWidth),
    intKey("Window", "LengthWidth", &Settings::lengthWidth),
    intKey("Window", "LocationWidth", &Settings::locationWidth),
};

constexpr Key kPlayerKeys[] = {
    intKey("Player", "x", &Settings::playerX),
    intKey("Player", "y", &Settings::playerY),
};

constexpr Key kLowerMiscKeys[] = {
    intKey("Misc", "SplitX", &Settings::splitX),
    intKey("Misc", "SearchPanel", &Settings::searchPanel),
    intKey("Misc", "UseASPIManager", &Settings::useAspiManager),
};

// The writing order. "RetryTimes" and "HelpFile" are never written.
struct KeyName {
    std::string_view section;
    std::string_view name;
};

constexpr KeyName kSaveOrder[] = {
    {"GENERAL", "recorder"},
    {"GENERAL", "driver"},
    {"GENERAL", "bNormalize"},
    {"GENERAL", "normalizeRatio"},
    {"GENERAL", "maxRatio"},
    {"GENERAL", "minRatio"},
    {"GENERAL", "BurnSpeed"},
    {"GENERAL", "NormalizeAdvance"},
    {"GENERAL", "bSimulate"},
    {"GENERAL", "SourcePath"},
    {"GENERAL", "nCDReader"},
    {"GENERAL", "replaceStr1"},
    {"GENERAL", "LayoutPath"},
    {"CDDB", "Server"},
    {"CDDB", "QueryScript"},
    {"CDDB", "bProxy"},
    {"CDDB", "ProxyPort"},
    {"CDDB", "ProxyServer"},
    {"CDDB", "Email"},
    {"CDDB", "MusicBrainzServer"},
    {"CDDB", "AccurateRipServer"},
    {"Reader", "CDRomType"},
    {"Reader", "CDPlayerINI"},
    {"Reader", "TempDir"},
    {"Reader", "SecureRip"},
    {"Reader", "ReadCacheKB"},
    {"Reader", "UseC2"},
    {"Reader", "ReadOffset"},
    {"Reader", "ExtractFormat"},
    {"MISC", "Language"},
    {"MISC", "Skin"},
    {"MISC", "BackgroundColor"},
    {"MISC", "textColor"},
    {"MISC", "songNameColor"},
    {"MISC", "timeColor"},
    {"MISC", "MP3DecoderWatchDog"},
    {"Window", "bMaximized"},
    {"Window", "x"},
    {"Window", "y"},
    {"Window", "width"},
    {"Window", "height"},
    {"Window", "TitleWidth"},
    {"Window", "ArtistWidth"},
    {"Window", "AlbumWidth"},
    {"Window", "LengthWidth"},
    {"Window", "LocationWidth"},
    {"Player", "x"},
    {"Player", "y"},
    {"Misc", "SplitX"},
    {"Misc", "SearchPanel"},
    {"Misc", "UseASPIManager"},
    {"MISC", "BurnProof"},
    {"MISC", "CheckBufferCapacity"},
    {"MISC", "ListFile"},
    {"MISC", "bWriteCDText"},
    {"MISC", "ForceCDText"},
    {"MISC", "AlbumTitle"},
    {"MISC", "AlbumArtist"},
};

constexpr std::span<const Key> kKeyTables[] = {kGeneralKeys, kMiscKeys,   kCddbKeys,     kReaderKeys,
                                                 kWindowKeys,  kPlayerKeys, kLowerMiscKeys};

// The key of the reading tables with this section and name (spelled alike).
constexpr const Key* findKey(KeyName wanted)
{
    for (std::span<const Key> table : kKeyTables)
        for (const Key& key : table)
            if (key.section == wanted.section && key.name == wanted.name)
                return &key;
    return nullptr;
}

constexpr bool everySavedKeyIsRead()
{
    for (KeyName name : kSaveOrder)
        if (findKey(name) == nullptr)
            return false;
    return true;
}
static_assert(everySavedKeyIsRead());

int toInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void readKey(const base::IniProfile& profile, const Key& key, Settings& s)
{
    if (key.number) {
        s.*key.number = toInt(profile.readInt(key.section, key.name, s.*key.number));
        return;
    }
    std::string value = profile.readString(key.section, key.name, s.*key.text);
    s.*key.text = key.maxBytes ? base::cutUtf8(value, key.maxBytes) : value;
}

template <std::size_t N>
void readKeys(const base::IniProfile& profile, const Key (&keys)[N], Settings& s)
{
    for (const Key& key : keys)
        readKey(profile, key, s);
}

// A directory as a string with its trailing separator.
std::string directoryText(const std::filesystem::path& dir)
{
    std::string text = dir.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// A hand-edited settings file cannot make the gain overflow, vanish or
// turn the band of peaks left alone inside out.
void clampNormalizePercents(Settings& s)
{
    for (int* percent : {&s.normalizeRatio, &s.minRatio, &s.maxRatio})
        *percent = std::clamp(*percent, kMinNormalizePercent, kMaxNormalizePercent);
    s.minRatio = std::min(s.minRatio, s.maxRatio);
}

} // namespace

bool SettingKey::readOnly() const
{
    for (KeyName saved : kSaveOrder)
        if (saved.section == section && saved.name == name)
            return false;
    return true;
}

std::vector<SettingKey> settingKeys()
{
    std::vector<SettingKey> keys;
    for (std::span<const Key> table : kKeyTables)
        keys.insert(keys.end(), table.begin(), table.end());
    return keys;
}

Settings defaultSettings(const AppPaths& paths)
{
    Settings s;
    s.language = (paths.languageDir() / "lang_eng.ini").string();
    s.skin = (paths.skinDir() / "marble.ini").string();
    s.helpFile = (paths.helpDir() / "lang_eng").string();
    s.tempDir = directoryText(paths.tempDir);
    return s;
}

Settings loadSettings(const base::IniProfile& profile, const AppPaths& paths)
{
    Settings s = defaultSettings(paths);
    readKeys(profile, kGeneralKeys, s);
    readKeys(profile, kMiscKeys, s);
    if (s.retryTimes < kMinRetryTimes)
        s.retryTimes = kDefaultRetryTimes;
    s.mp3DecoderWatchDog = std::max(s.mp3DecoderWatchDog, kMinMp3DecoderWatchDog);
    clampNormalizePercents(s);
    readKeys(profile, kCddbKeys, s);
    std::error_code ec;
    std::filesystem::create_directories(paths.tempDir, ec);
    readKeys(profile, kReaderKeys, s);
    readKeys(profile, kWindowKeys, s);
    readKeys(profile, kPlayerKeys, s);
    readKeys(profile, kLowerMiscKeys, s);
    return s;
}

Settings loadSettings(const AppPaths& paths)
{
    return loadSettings(base::IniProfile(paths.settingsFile()), paths);
}

bool saveSettings(const Settings& settings, base::IniProfile& profile)
{
    for (KeyName name : kSaveOrder) {
        const Key& key = *findKey(name);
        if (key.number)
            profile.setInt(key.section, key.name, settings.*key.number);
        else
            profile.set(key.section, key.name, settings.*key.text);
    }
    return profile.save();
}

bool saveSettings(const Settings& settings, const AppPaths& paths)
{
    ensureConfigDir(paths);
    base::IniProfile profile(paths.settingsFile());
    return saveSettings(settings, profile);
}

} // namespace app
