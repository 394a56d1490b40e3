#pragma once

// Texts of the message table that the application shell shows.
namespace app {

inline constexpr int kTextStillBusy = 161;      // "The CD-ROM is still busy, will you exit anyway?"
inline constexpr int kTextStillEjecting = 3700; // a burn's tray is still being ejected
inline constexpr int kTextConfigDirUnusable = 3701; // "...%s...%s" folder, reason
inline constexpr int kTextSettingsNotSaved = 3702;  // "...%s" settings file

} // namespace app
