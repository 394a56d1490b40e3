#pragma once

// Message numbers of texts the track list and its windows show.
namespace layout {

inline constexpr int kMsgFileError = 3600;   // "File Error!"
inline constexpr int kMsgTypeMp3 = 3601;     // "MP3 audio file"
inline constexpr int kMsgTypeWave = 3602;    // "WAVE audio file"
inline constexpr int kMsgGeneralPage = 3610; // "General"
inline constexpr int kMsgNameLabel = 3611;
inline constexpr int kMsgLocationLabel = 3612;
inline constexpr int kMsgTypeLabel = 3613;
inline constexpr int kMsgSizeLabel = 3614;
inline constexpr int kMsgLengthLabel = 3615;
inline constexpr int kMsgPropertiesTitle = 3616;
inline constexpr int kMsgLogTitle = 3617;

} // namespace layout
