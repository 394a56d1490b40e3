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
inline constexpr int kTextUnsupportedFormat = 125;   // "File format of file %s is not supported.\n"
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
// FLAC, Ogg Vorbis, Opus and AIFF sources.
inline constexpr int kTextSoundFileUnreadable = 3020; // "Audio file %s cannot be read: ..." (path)
inline constexpr int kTextSoundFileDecodeError = 3021; // "Error while decoding audio file %s: ..." (path)
inline constexpr int kTextSoundFileTooLong = 3022;   // "Audio file %s is too long ..." (path)
inline constexpr int kTextSoundFileRate = 3023;      // "... sample rate of %d Hz ..." (path, rate)
inline constexpr int kTextFlacFormat = 3024;         // "FLAC %d bit %dHz %s"
inline constexpr int kTextVorbisFormat = 3025;       // "Ogg Vorbis %dHz %s"
inline constexpr int kTextOpusFormat = 3026;         // "Opus %dHz %s"
inline constexpr int kTextAiffFormat = 3027;         // "AIFF %d bit %dHz %s"
inline constexpr int kTextAiffCodecFormat = 3028;    // "AIFF %dHz %s" (no bit depth of its own)
inline constexpr int kTextStereo = 3029;             // "Stereo"
inline constexpr int kTextMono = 3030;               // "Mono"
// WAVE files other than 16-bit PCM.
inline constexpr int kTextWavePcmFormat = 4300;      // "WAVE %d bit %dHz %s"
inline constexpr int kTextWaveFloatFormat = 4301;    // "WAVE %d bit float %dHz %s"
inline constexpr int kTextWaveCompressed = 4302;     // "... holds %s audio ..." (path, codec)
inline constexpr int kTextWaveUnknownCodec = 4303;   // "... unknown format 0x%04X ..." (path, tag)
inline constexpr int kTextWaveDamagedFormat = 4304;  // "... damaged ..." (path, bits, block size, channels)
inline constexpr int kTextWaveNoDs64 = 4305;         // "... RF64 file without its ds64 chunk ..." (path)
inline constexpr int kTextTagNotSaved = 3106;        // "The tag of %s could not be saved: %s" (path, reason)
inline constexpr int kTextTagNotWritten = 3107;      // the reason when TagLib cannot write the tag

// Posted by workers to the burn dialog.
inline constexpr int kMsgNormalizeProgress = 1224; // wParam work done, lParam work total
inline constexpr int kMsgBurnFailed = 1227;        // text: the error message

} // namespace audio
