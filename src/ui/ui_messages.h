#pragma once

// Texts of the message table that only the desktop windows show.
namespace ui {

inline constexpr int kTextCopiedToc = 135;     // "Successfully copy the TOC to clipboard."
inline constexpr int kTextMinutesLabel = 185;  // "%d min"
inline constexpr int kTextAudioFilter = 315;
inline constexpr int kTextMp3Filter = 316;
inline constexpr int kTextWaveFilter = 317;
inline constexpr int kTextSoundFileFilter = 3040; // "FLAC, Ogg Vorbis, Opus and AIFF files (...)"

} // namespace ui
