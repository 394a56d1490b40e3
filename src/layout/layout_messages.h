#pragma once
#include "audio/audio_messages.h"

// Message numbers of the track list, the add queue and their windows: the
// window messages of the add flow and the texts of the message table.
namespace layout {

// Sent by the add thread (it waits until the row exists); the payload is the
// new TrackItem, which the receiver takes over.
inline constexpr int kMsgAddTrackItem = 1234;
// Posted by an extraction to the window: queue the finished file. The
// payload is an AddRequest with path, artist and album; it is queued checked.
inline constexpr int kMsgQueueExtractedFile = 1239;
// Posted when the add thread starts working through a non-empty queue
// (show the busy cursor).
inline constexpr int kMsgAddBusy = 1700;
// Posted when the queue has drained after work (restore the arrow cursor);
// wParam 1 when a file failed since the queue was last empty (show the log).
inline constexpr int kMsgAddQueueDrained = 1701;

// Texts.
using audio::kTextUnsupportedFormat;               // 125, also the burn's answer to an unknown type
inline constexpr int kTextMpegInfo = 129;          // "MPEG Info:"
inline constexpr int kTextPcmInfo = 130;           // "PCM Info:"
inline constexpr int kTextTotals = 175;
inline constexpr int kTextNewLayout = 181;
inline constexpr int kTextByteSize = 182;
inline constexpr int kTextTocLineWithoutArtist = 184;
inline constexpr int kTextFileError = 3600;   // "File Error!"
inline constexpr int kTextTypeMp3 = 3601;     // "MP3 audio file"
inline constexpr int kTextTypeWave = 3602;    // "WAVE audio file"
inline constexpr int kTextTypeFlac = 3035;    // "FLAC audio file"
inline constexpr int kTextTypeVorbis = 3036;  // "Ogg Vorbis audio file"
inline constexpr int kTextTypeOpus = 3037;    // "Opus audio file"
inline constexpr int kTextTypeAiff = 3038;    // "AIFF audio file"
inline constexpr int kTextCodecInfo = 3039;   // "Codec Info:"
inline constexpr int kTextGeneralPage = 3610; // "General"
inline constexpr int kTextNameLabel = 3611;
inline constexpr int kTextLocationLabel = 3612;
inline constexpr int kTextTypeLabel = 3613;
inline constexpr int kTextSizeLabel = 3614;
inline constexpr int kTextLengthLabel = 3615;
inline constexpr int kTextPropertiesTitle = 3616;
inline constexpr int kTextLogTitle = 3617;

} // namespace layout
