#pragma once

// Message numbers of the audio producers, scans and the MP3 inspector: texts
// of the message table, and the numbers of the messages workers post.
namespace audio {

// Texts.
inline constexpr int kMsgCantOpenForReading = 104; // "Can't open file %s."
inline constexpr int kMsgCantAllocMemory = 105;    // "Can't alloc memory!"
inline constexpr int kMsgDecodeReadError = 106;    // "File read error while decoding."
inline constexpr int kMsgDecoderInitError = 108;   // "Error while Initializing MPEG decorder."
inline constexpr int kMsgFileSuffix = 131;         // " (File: %s)\n"
inline constexpr int kMsgWaveHeaderError = 154;    // "Error while reading wave header of file %s."
inline constexpr int kMsgWaveFormatError = 155;    // "Not supported wave format of file %s. ..."
inline constexpr int kMsgMp3VbrLine = 186;         // "VBR %dkbit\t%dframes\n"
inline constexpr int kMsgMp3CbrLine = 187;         // "%dkbit\t\t%dframes\n"
inline constexpr int kMsgMp3RateLine = 188;        // "%dHz\t\t%s"
inline constexpr int kMsgModeStereo = 295;
inline constexpr int kMsgModeJointStereo = 296;
inline constexpr int kMsgModeDualChannel = 297;
inline constexpr int kMsgModeSingleChannel = 298;
inline constexpr int kMsgReserved = 299;
inline constexpr int kMsgLayer3 = 300;
inline constexpr int kMsgLayer2 = 301;
inline constexpr int kMsgLayer1 = 302;
inline constexpr int kMsgVersion25 = 303;
inline constexpr int kMsgVersion2 = 304;
inline constexpr int kMsgVersion1 = 305;

// Posted by workers to the burn dialog.
inline constexpr int kMsgNormalizeProgress = 1224; // wParam work done, lParam work total
inline constexpr int kMsgBurnError = 1227;         // text: the error message

} // namespace audio
