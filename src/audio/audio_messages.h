#pragma once

// Message numbers of the audio inputs, producers, scans and the MP3
// inspector: texts of the message table, and the numbers of the messages
// workers post.
namespace audio {

// Texts.
inline constexpr int kTextCantOpenFile = 104;        // "Can't open file %s."
inline constexpr int kTextCantAllocMemory = 105;     // "Can't alloc memory!"
inline constexpr int kTextDecodeReadError = 106;     // "File read error while decoding."
inline constexpr int kTextDecoderInitError = 108;    // "Error while Initializing MPEG decorder."
inline constexpr int kTextCantOpenFileLine = 119;    // "Can't open file %s.\n"
inline constexpr int kTextReadFileError = 120;       // "Read file %s error.\n"
inline constexpr int kTextWaveNotSupported = 121;    // "Wave format of file %s is not supported. ..."
inline constexpr int kTextWaveStereoFormat = 128;    // "%dhz, 16 Bits,  Stereo"
inline constexpr int kTextFileSuffix = 131;          // " (File: %s)\n"
inline constexpr int kTextWaveHeaderError = 154;     // "Error while reading wave header of file %s."
inline constexpr int kTextWaveFormatError = 155;     // "Not supported wave format of file %s. ..."
inline constexpr int kTextMp3VbrLine = 186;          // "VBR %dkbit\t%dframes\n"
inline constexpr int kTextMp3CbrLine = 187;          // "%dkbit\t\t%dframes\n"
inline constexpr int kTextMp3RateLine = 188;         // "%dHz\t\t%s"
inline constexpr int kTextModeStereo = 295;
inline constexpr int kTextModeJointStereo = 296;
inline constexpr int kTextModeDualChannel = 297;
inline constexpr int kTextModeSingleChannel = 298;
inline constexpr int kTextReserved = 299;
inline constexpr int kTextLayer3 = 300;
inline constexpr int kTextLayer2 = 301;
inline constexpr int kTextLayer1 = 302;
inline constexpr int kTextVersion25 = 303;
inline constexpr int kTextVersion2 = 304;
inline constexpr int kTextVersion1 = 305;
inline constexpr int kTextWaveMonoFormat = 325;      // "%dhz, 16 Bits,  Single channel"
inline constexpr int kTextWaveTooManyChannels = 3000; // "... has %d channels ..." (path, channels)
inline constexpr int kTextWaveTooLong = 3001;        // "... too long ..." (path)

// Posted by workers to the burn dialog.
inline constexpr int kMsgNormalizeProgress = 1224; // wParam work done, lParam work total
inline constexpr int kMsgBurnFailed = 1227;        // text: the error message

} // namespace audio
