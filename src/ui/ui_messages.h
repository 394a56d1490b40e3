#pragma once

// Texts of the message table that only the desktop windows show.
namespace ui {

inline constexpr int kTextCopiedToc = 135;     // "Successfully copy the TOC to clipboard."
inline constexpr int kTextNoVolumeControl = 137; // "Can't open the Windows volume control program(SNDVOL32.EXE)."
inline constexpr int kTextMinutesLabel = 185;  // "%d min"
inline constexpr int kTextAudioFilter = 315;
inline constexpr int kTextMp3Filter = 316;
inline constexpr int kTextWaveFilter = 317;
inline constexpr int kTextSoundFileFilter = 3040; // "FLAC, Ogg Vorbis, Opus and AIFF files (...)"
inline constexpr int kTextEmptyListHint = 3108;   // "Add files with Ctrl+F or drop them here"
inline constexpr int kTextWritesImages = 3109;    // "(writes disc images to %s)"
inline constexpr int kTextImageWritten = 3110;    // "The disc image is %s"
inline constexpr int kTextSearchFor = 3640;       // "Search for:"
inline constexpr int kTextSearchInAll = 3641;     // "All"
inline constexpr int kTextSearchInTitle = 3642;   // "Title"
inline constexpr int kTextSearchInArtist = 3643;  // "Artist"
inline constexpr int kTextAddChecked = 3644;      // "Add the File to the Right Track List"
inline constexpr int kTextAddAll = 3645;          // "Add all Files To the Right Track List"
inline constexpr int kTextSearchFolder = 3646;    // "Search in: %s"
inline constexpr int kTextLayoutFilter = 3647;    // "CD Layout(*.m3u;*.m3u8;*.pls;*.cue)"
inline constexpr int kTextM3uFilter = 3648;       // "M3U Playlist(*.m3u)"
inline constexpr int kTextCueFilter = 4254;       // "Cue Sheet(*.cue)"
inline constexpr int kTextPlsFilter = 3649;       // "PLS Playlist(*.pls)"
inline constexpr int kTextM3u8Filter = 3650;      // "M3U8 Playlist(*.m3u8)"
inline constexpr int kTextHelpMissing = 3703;     // "...%s" the help folder
inline constexpr int kTextHelpNotOpened = 3704;   // "...%s" the help page
inline constexpr int kTextHomePlace = 4075;       // "Home"

} // namespace ui
