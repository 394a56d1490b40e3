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
// Posted by the folder search when it has ended; wParam: the number of files
// found, lParam: the search's run number.
inline constexpr int kMsgSearchFinished = 1245;
// Sent by the folder listing and the folder search (they wait until the rows
// exist); the payload is a std::vector<TrackItem> of candidates in the order
// found, lParam the run number.
inline constexpr int kMsgSearchCandidate = 1253;
// A checked candidate's exact length; text: the path, payload: std::optional<std::uint32_t>.
inline constexpr int kMsgLengthMeasured = 1764;
// Posted when the add thread starts working through a non-empty queue
// (show the busy cursor).
inline constexpr int kMsgAddBusy = 1700;
// Posted when the queue has drained after work (restore the arrow cursor);
// wParam 1 when a file failed since the queue was last empty (show the log).
inline constexpr int kMsgAddQueueDrained = 1701;

// Texts.
inline constexpr int kTextCueSheetUnreadable = 4250;  // "The cue sheet %s cannot be read..." (path)
inline constexpr int kTextCueDataTrack = 4251;        // "Track %d of the cue sheet %s is a data track..."
inline constexpr int kTextCueTrackOutsideFile = 4252; // "Track %d of the cue sheet %s does not lie within %s..."
inline constexpr int kTextCueLayoutAsPlaylist = 4253; // "...cannot be saved as a playlist..."
using audio::kTextUnsupportedFormat;               // 125, also the burn's answer to an unknown type
inline constexpr int kTextMpegInfo = 129;          // "MPEG Info:"
inline constexpr int kTextPcmInfo = 130;           // "PCM Info:"
inline constexpr int kTextCantCreateFile = 132;     // "Error while create file %s.\n"
inline constexpr int kTextSaveLayoutQuestion = 133; // "The CD layout is modified. Do you want to save it?"
inline constexpr int kTextTotals = 175;
inline constexpr int kTextCheckedTotalsOne = 4076; // "Checked: %d track, %02d:%02d"
inline constexpr int kTextCheckedTotals = 4077;    // "Checked: %d tracks, %02d:%02d"
inline constexpr int kTextNewLayout = 181;
inline constexpr int kTextByteSize = 182;
inline constexpr int kTextUnknownArtistName = 183; // "Unknown Artist - %s"
inline constexpr int kTextTocLineWithoutArtist = 184;
inline constexpr int kTextNoSearchFolder = 267;    // "Please specify a directory to search."
inline constexpr int kTextNoMp3Found = 286;        // "No mp3 file has been found."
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
inline constexpr int kTextSearchNow = 3630;  // "Search Now!"
inline constexpr int kTextStopSearch = 3631; // "Stop Search"

} // namespace layout
