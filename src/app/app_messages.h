#pragma once

// Texts of the message table that the application shell shows.
namespace app {

inline constexpr int kTextStillBusy = 161;      // "The CD-ROM is still busy, will you exit anyway?"
inline constexpr int kTextStillEjecting = 3700; // a burn's tray is still being ejected
inline constexpr int kTextConfigDirUnusable = 3701; // "...%s...%s" folder, reason
inline constexpr int kTextSettingsNotSavedBecause = 4000; // "...%s...%s" settings file, the system's reason
inline constexpr int kTextUnknownSetting = 3250;    // "...%s..." the name given
inline constexpr int kTextAmbiguousSetting = 3251;  // "%s...%s...%s" the name given, two keys it may mean
inline constexpr int kTextSettingReadOnly = 3252;   // "...%s..." SECTION.KEY
inline constexpr int kTextSettingOutOfRange = 3253; // "%s...%d...%d" SECTION.KEY, lowest, highest
inline constexpr int kTextSettingTooLong = 3254;    // "%s...%d..." SECTION.KEY, most bytes
inline constexpr int kTextSettingNotInFileName = 4003; // "%s..." SECTION.KEY
inline constexpr int kTextSettingLevelsCrossed = 4007; // "...%d...%d" lowest, highest level

inline constexpr int kTextValueBetween = 3100; // "Enter a whole number from %d to %d."
inline constexpr int kTextValueAtLeast = 3101; // "Enter a whole number of at least %d."
inline constexpr int kTextTextNotInFileName = 4004; // a text that goes into file names
inline constexpr int kTextTextAtMost = 4005;        // "...%d..." most bytes
inline constexpr int kTextLevelsCrossed = 4006;     // the lowest normalisation level above the highest
inline constexpr int kTextAboutPurpose = 3102;   // what the program does
inline constexpr int kTextAboutLicence = 3103;   // "Licence: %s"
inline constexpr int kTextLicenceName = 4079;    // "GNU General Public License, version 3 or later"
inline constexpr int kTextAboutLibraries = 3104; // "Libraries:"
inline constexpr int kTextNewVersion = 3105;     // "This is %s. ..."

} // namespace app
