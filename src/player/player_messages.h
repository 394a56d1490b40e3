#pragma once

// Messages to the player window, and the texts only the player shows.
namespace player {

// wParam: 0 = the track list, 1 = the search list. Play the selected row of
// that list from the start (the main window's Play command, a double-click).
inline constexpr int kMsgPlayerPlay = 1246;
// wParam: seconds; lParam: 1 while the position slider is dragged.
inline constexpr int kMsgPlayerSeek = 1248;
// wParam: percent of the output volume.
inline constexpr int kMsgPlayerVolume = 1249;
// Close the player (the main window on exit and when a burn starts).
inline constexpr int kMsgClosePlayer = 1251;
// From the wave output: a buffer has played. wParam: the buffer's number,
// lParam: the playback it belongs to.
inline constexpr int kMsgBufferDone = 1634;
// From the producer: a block was queued.
inline constexpr int kMsgPlayerBlockQueued = 1760;

inline constexpr int kTextPlayerIdle = 280;         // "== Internal Mini Player =="
inline constexpr int kTextPlayerCaption = 3300;     // "Internal Mini Player"
inline constexpr int kTextPlayerPrevious = 3301;
inline constexpr int kTextPlayerPlay = 3302;
inline constexpr int kTextPlayerStop = 3303;
inline constexpr int kTextPlayerNext = 3304;
inline constexpr int kTextPlayerClose = 3305;
inline constexpr int kTextPlayerVolume = 3306;
inline constexpr int kTextNoSoundDevice = 3307;     // no output device: nothing can be played
inline constexpr int kTextSoundDeviceFailed = 3308; // the device cannot be opened

} // namespace player
