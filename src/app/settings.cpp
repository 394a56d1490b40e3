/*
 * Reads and writes the settings file. Each INI section has a constexpr table that maps a key to a
 * Settings member with its range, length limit and load policy. loadSettings starts from
 * defaultSettings and reads the tables in order. saveSettings writes every key in kSaveOrder,
 * finding each one in the tables. The static_asserts check at compile time that each saved key is
 * also read and that each key carries a limit. SettingKey::readOnly is derived from the save
 * order, and parseSettingNumber is the parser for numbers a user enters.
 */
#include "app/settings.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>

#include "base/text_util.h"

namespace app {

namespace {

using Key = SettingKey;

constexpr SettingRange kFlag{0, 1};
constexpr SettingRange kColour{0, 0xFFFFFF};
constexpr SettingRange kPercent{kMinNormalizePercent, kMaxNormalizePercent};
constexpr SettingRange kDeviceIndex{0, 255};
constexpr SettingRange kSize{0, 65535};

// A number key has no text member and no length limit. Its range is what everyKeyHasItsLimits
// requires.
constexpr Key intKey(std::string_view section, std::string_view name, int Settings::*member, SettingRange range,
                     OutOfRange onLoad = OutOfRange::Keep)
{
    return {section, name, member, nullptr, range, onLoad, 0, false, TextRule::Any};
}
// A text key has an empty range, so its maxBytes must be non-zero for everyKeyHasItsLimits to
// pass.
constexpr Key textKey(std::string_view section, std::string_view name, std::string Settings::*member,
                      std::size_t maxBytes, TextRule rule = TextRule::Any)
{
    return {section, name, nullptr, member, {}, OutOfRange::Keep, maxBytes, false, rule};
}
// A path key has no length limit. The path flag counts as its limit in everyKeyHasItsLimits, and
// readKey copies the value uncut.
constexpr Key pathKey(std::string_view section, std::string_view name, std::string Settings::*member)
{
    return {section, name, nullptr, member, {}, OutOfRange::Keep, 0, true, TextRule::Any};
}

// The reading order. Flags hold 0 or 1, choices their list's indexes; the
// percentages of the normalisation stay at or below full scale, so that no
// sample is pushed beyond it.
constexpr Key kGeneralKeys[] = {
    intKey("GENERAL", "recorder", &Settings::recorder, kDeviceIndex),
    intKey("GENERAL", "driver", &Settings::driver, {0, 2}),
    intKey("GENERAL", "NormalizeAdvance", &Settings::normalizeAdvance, kFlag),
    intKey("GENERAL", "normalizeRatio", &Settings::normalizeRatio, kPercent, OutOfRange::Clamp),
    intKey("GENERAL", "maxRatio", &Settings::maxRatio, kPercent, OutOfRange::Clamp),
    intKey("GENERAL", "minRatio", &Settings::minRatio, kPercent, OutOfRange::Clamp),
    intKey("GENERAL", "BurnSpeed", &Settings::burnSpeed, {0, 5}),
    intKey("GENERAL", "bNormalize", &Settings::normalize, kFlag),
    intKey("GENERAL", "bSimulate", &Settings::simulate, kFlag),
    intKey("GENERAL", "nCDReader", &Settings::cdReader, kDeviceIndex),
    pathKey("GENERAL", "SourcePath", &Settings::sourcePath),
    textKey("GENERAL", "replaceStr1", &Settings::replaceString, kMaxLongText, TextRule::FileNamePart),
    pathKey("GENERAL", "LayoutPath", &Settings::layoutFolder),
    intKey("GENERAL", "bVerify", &Settings::verify, kFlag),
    intKey("GENERAL", "ExactLength", &Settings::exactLength, kFlag),
    textKey("GENERAL", "Resampler", &Settings::resampler, 16),
    intKey("GENERAL", "NormalizeMode", &Settings::normalizeMode, {0, 2}),
    intKey("GENERAL", "LoudnessTarget", &Settings::loudnessTarget, {-30, -5}, OutOfRange::Clamp),
};

// RetryTimes uses OutOfRange::Default: a value below kMinRetryTimes in the file is ignored and the
// default stays.
constexpr Key kMiscKeys[] = {
    intKey("MISC", "BackgroundColor", &Settings::backgroundColor, kColour),
    intKey("MISC", "textColor", &Settings::textColor, kColour),
    intKey("MISC", "songNameColor", &Settings::songNameColor, kColour),
    intKey("MISC", "timeColor", &Settings::timeColor, kColour),
    intKey("MISC", "RetryTimes", &Settings::retryTimes, {kMinRetryTimes, kAnyInt.high}, OutOfRange::Default),
    intKey("MISC", "MP3DecoderWatchDog", &Settings::mp3DecoderWatchDog, {kMinMp3DecoderWatchDog, kAnyInt.high},
           OutOfRange::Clamp),
    intKey("MISC", "BurnProof", &Settings::burnProof, kFlag),
    intKey("MISC", "CheckBufferCapacity", &Settings::checkBufferCapacity, kFlag),
    intKey("MISC", "ListFile", &Settings::listFile, kFlag),
    intKey("MISC", "ForceCDText", &Settings::forceCdText, kFlag),
    intKey("MISC", "bWriteCDText", &Settings::writeCdText, kFlag),
    pathKey("MISC", "Language", &Settings::language),
    pathKey("MISC", "Skin", &Settings::skin),
    pathKey("MISC", "HelpFile", &Settings::helpFile),
    textKey("MISC", "AlbumTitle", &Settings::albumTitle, kMaxShortText),
    textKey("MISC", "AlbumArtist", &Settings::albumArtist, kMaxShortText),
    pathKey("MISC", "SearchFolder", &Settings::searchFolder),
};

constexpr Key kCddbKeys[] = {
    textKey("CDDB", "Server", &Settings::cddbServer, kMaxLongText),
    textKey("CDDB", "QueryScript", &Settings::queryScript, kMaxLongText),
    textKey("CDDB", "Email", &Settings::email, kMaxLongText),
    intKey("CDDB", "bProxy", &Settings::useProxy, kFlag),
    textKey("CDDB", "ProxyServer", &Settings::proxyServer, kMaxLongText),
    intKey("CDDB", "ProxyPort", &Settings::proxyPort, {1, 65535}),
    textKey("CDDB", "MusicBrainzServer", &Settings::musicBrainzServer, kMaxLongText),
    textKey("CDDB", "AccurateRipServer", &Settings::accurateRipServer, kMaxLongText),
};

// ReadOffset and ReadCacheKB are clamped on load. For example, a ReadOffset of 5000 in the file
// becomes 3000.
constexpr Key kReaderKeys[] = {
    intKey("Reader", "CDRomType", &Settings::cdRomType, {0, 11}),
    intKey("Reader", "CDPlayerINI", &Settings::cdPlayerIni, kFlag),
    pathKey("Reader", "TempDir", &Settings::tempDir),
    intKey("Reader", "SecureRip", &Settings::secureRip, kFlag),
    intKey("Reader", "ReadCacheKB", &Settings::readCacheKB, {0, 1048576}, OutOfRange::Clamp),
    intKey("Reader", "UseC2", &Settings::useC2, kFlag),
    intKey("Reader", "ReadOffset", &Settings::readOffset, {-3000, 3000}, OutOfRange::Clamp),
    textKey("Reader", "ExtractFormat", &Settings::extractFormat, kMaxShortText),
};

// The window position takes any int, so the load policy never matters for it.
constexpr Key kWindowKeys[] = {
    intKey("Window", "bMaximized", &Settings::windowMaximized, kFlag),
    intKey("Window", "x", &Settings::windowX, kAnyInt),
    intKey("Window", "y", &Settings::windowY, kAnyInt),
    intKey("Window", "width", &Settings::windowWidth, kSize),
    intKey("Window", "height", &Settings::windowHeight, kSize),
    intKey("Window", "TitleWidth", &Settings::titleWidth, kSize),
    intKey("Window", "ArtistWidth", &Settings::artistWidth, kSize),
    intKey("Window", "AlbumWidth", &Settings::albumWidth, kSize),
    intKey("Window", "LengthWidth", &Settings::lengthWidth, kSize),
    intKey("Window", "LocationWidth", &Settings::locationWidth, kSize),
};

constexpr Key kPlayerKeys[] = {
    intKey("Player", "x", &Settings::playerX, kAnyInt),
    intKey("Player", "y", &Settings::playerY, kAnyInt),
    intKey("Player", "Volume", &Settings::playerVolume, {0, 100}, OutOfRange::Clamp),
};

// "Misc" and "MISC" are separate tables, and findKey compares their spellings exactly.
constexpr Key kLowerMiscKeys[] = {
    intKey("Misc", "SplitX", &Settings::splitX, kSize),
    intKey("Misc", "SearchPanel", &Settings::searchPanel, kFlag),
    intKey("Misc", "UseASPIManager", &Settings::useAspiManager, kFlag),
};

// The writing order. "RetryTimes" and "HelpFile" are never written.
struct KeyName {
    // A section and key name, used to list the writing order without the key's limits.
    std::string_view section;
    std::string_view name;
};

// SettingKey::readOnly scans this list, so the two keys absent from it are also refused by
// setSetting.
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
    {"GENERAL", "bVerify"},
    {"GENERAL", "ExactLength"},
    {"GENERAL", "Resampler"},
    {"GENERAL", "NormalizeMode"},
    {"GENERAL", "LoudnessTarget"},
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
    {"Player", "Volume"},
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
    {"MISC", "SearchFolder"},
};

// The order here is the reading order of loadSettings and the order of settingKeys. It is
// therefore the order that findSettingKey reports ambiguous matches in.
constexpr std::span<const Key> kKeyTables[] = {kGeneralKeys, kMiscKeys,   kCddbKeys,     kReaderKeys,
                                                 kWindowKeys,  kPlayerKeys, kLowerMiscKeys};

// The key of the reading tables with this section and name (spelled alike).
constexpr const Key* findKey(KeyName wanted)
{
    // constexpr, so the static_asserts below can run it at compile time.
    for (std::span<const Key> table : kKeyTables)
        for (const Key& key : table)
            if (key.section == wanted.section && key.name == wanted.name)
                return &key;
    return nullptr;
}

// This proof lets saveSettings dereference findKey's result without a null check.
constexpr bool everySavedKeyIsRead()
{
    for (KeyName name : kSaveOrder)
        if (findKey(name) == nullptr)
            return false;
    return true;
}
static_assert(everySavedKeyIsRead());

// Every key is a number with its range or a text with its length (or a path).
constexpr bool everyKeyHasItsLimits()
{
    for (std::span<const Key> table : kKeyTables)
        for (const Key& key : table) {
            // A key must have exactly one of the two member pointers.
            const bool number = key.number != nullptr && key.text == nullptr && key.range.given();
            const bool text = key.text != nullptr && key.number == nullptr && (key.path || key.maxBytes > 0);
            if (!number && !text)
                return false;
        }
    return true;
}
static_assert(everyKeyHasItsLimits());

// A number of the file: as a user writes it, else read the way the INI
// functions read it (leading digits; 0 for text that is no number).
int fileNumber(const std::string& text)
{
    // For example, "0x10" gives 16. "12abc" fails the strict parse and falls back to the
    // leading-digit read, giving 12. "abc" gives 0.
    if (const std::optional<int> number = parseSettingNumber(text))
        return *number;
    const long long value = base::parseLeadingInt(text);
    // The clamp keeps an oversized leading number within int before the cast.
    return static_cast<int>(std::clamp<long long>(value, kAnyInt.low, kAnyInt.high));
}

void readKey(const base::IniProfile& profile, const Key& key, Settings& s)
{
    if (key.number) {
        // A number key absent from the file keeps its default. A text key instead reads with its
        // current value as the default.
        if (!profile.hasKey(key.section, key.name))
            return;
        const int value = fileNumber(profile.readString(key.section, key.name));
        // Keep stores any value; Clamp pulls it to the nearer bound, so a LoudnessTarget of -40
        // becomes -30; Default leaves the member unchanged.
        if (key.range.holds(value) || key.onLoad == OutOfRange::Keep)
            s.*key.number = value;
        else if (key.onLoad == OutOfRange::Clamp)
            s.*key.number = std::clamp(value, key.range.low, key.range.high);
        return;
    }
    // When maxBytes is set, the value read is cut by base::cutUtf8 to that many bytes.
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
    // A '/' is appended unless the text already ends with one, so an empty path becomes "/".
    std::string text = dir.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}


} // namespace

std::optional<int> parseSettingNumber(std::string_view text)
{
    // Surrounding space is trimmed, a '+' or '-' sign is accepted, and "0x" after the sign
    // switches to hex. For example, " -0x1F " gives -31.
    const std::string trimmed = base::trim(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int radix = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        radix = 16;
        digits.remove_prefix(2);
    }
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // The magnitude limit depends on the sign: a negative number is checked against -kAnyInt.low,
    // a positive one against kAnyInt.high. This happens before the narrowing cast.
    const long long limit = negative ? -static_cast<long long>(kAnyInt.low) : kAnyInt.high;
    if (value > static_cast<unsigned long long>(limit))
        return std::nullopt;
    return static_cast<int>(negative ? -static_cast<long long>(value) : static_cast<long long>(value));
}

bool SettingKey::readOnly() const
{
    // Linear scan of the save order, with exact spelling.
    for (KeyName saved : kSaveOrder)
        if (saved.section == section && saved.name == name)
            return false;
    return true;
}

std::vector<SettingKey> settingKeys()
{
    std::vector<SettingKey> keys;
    // A copy of every table, in reading order.
    for (std::span<const Key> table : kKeyTables)
        keys.insert(keys.end(), table.begin(), table.end());
    return keys;
}

Settings defaultSettings(const AppPaths& paths)
{
    // The paths give the file-based defaults. Every other member keeps the initialiser of
    // Settings.
    Settings s;
    s.language = (paths.languageDir() / "lang_eng.ini").string();
    s.skin = (paths.skinDir() / "marble.ini").string();
    s.helpFile = (paths.helpDir() / "lang_eng").string();
    s.tempDir = directoryText(paths.tempDir);
    return s;
}

Settings loadSettings(const base::IniProfile& profile, const AppPaths& paths)
{
    // Starting from the defaults lets each key missing from the file keep its default.
    Settings s = defaultSettings(paths);
    readKeys(profile, kGeneralKeys, s);
    // Both ratios sit in the General table, so they are loaded before the ordering step that
    // follows. For example, minRatio 80 with maxRatio 60 becomes 60.
    readKeys(profile, kMiscKeys, s);
    // A hand-edited file cannot turn the band of peaks left alone inside out.
    s.minRatio = std::min(s.minRatio, s.maxRatio);
    readKeys(profile, kCddbKeys, s);
    std::error_code ec;
    // This creates the directory from paths, not the TempDir read below. A failure is held in ec
    // and loading goes on.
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

base::WriteOutcome saveSettings(const Settings& settings, base::IniProfile& profile)
{
    // Every listed key is written on each save, changed or not, in the file's section order.
    for (KeyName name : kSaveOrder) {
        const Key& key = *findKey(name);
        if (key.number)
            profile.setInt(key.section, key.name, settings.*key.number);
        else
            profile.set(key.section, key.name, settings.*key.text);
    }
    // The outcome of the write is returned for the caller to report.
    return profile.save();
}

base::WriteOutcome saveSettings(const Settings& settings, const AppPaths& paths)
{
    // The configuration directory is made before the profile is opened on the file inside it.
    ensureConfigDir(paths);
    base::IniProfile profile(paths.settingsFile());
    return saveSettings(settings, profile);
}

} // namespace app
