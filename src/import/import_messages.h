#pragma once

// Numbers of the messages and texts of the CD import.
namespace cdimport {

// From the CDDB and MusicBrainz workers to the import dialog. The error and
// progress texts travel in Message::text; the results in Message::payload.
inline constexpr int kMsgLookupError = 1624;        // text: error, shown with the error icon
inline constexpr int kMsgLookupProgress = 1625;     // text: for the status line
inline constexpr int kMsgCddbQueryFinished = 1626;  // payload: CddbQueryResult
inline constexpr int kMsgCddbReadFinished = 1627;   // payload: CddbReadResult
inline constexpr int kMsgMusicBrainzFinished = 1628; // payload: MusicBrainzResult

// Texts.
inline constexpr int kTextNumberColumn = 215;     // "#"
inline constexpr int kTextTitleColumn = 216;      // "Title"
inline constexpr int kTextLengthColumn = 217;     // "Length"
inline constexpr int kTextTrackTitle = 219;       // "Track %02d"
inline constexpr int kTextGenreColumn = 222;      // "Genre"
inline constexpr int kTextArtistColumn = 223;     // "Artist"
inline constexpr int kTextAlbumColumn = 224;      // "Album"
inline constexpr int kTextDiscIdColumn = 225;     // "Disc ID"
inline constexpr int kTextRetrieving = 228;       // "Retrieve CD information..."
inline constexpr int kTextCaptionWithName = 229;  // "Import Audio CD Tracks - (%s)"
inline constexpr int kTextCaption = 230;          // "Import Audio CD Tracks"
inline constexpr int kTextTransportError = 236;   // "Windows socket error (code  = %d)."
inline constexpr int kTextInitializing = 237;     // "Initializing WinSock..."
inline constexpr int kTextUserCanceled = 238;     // "User Canceled."
inline constexpr int kTextConnecting = 239;       // "Connect to CDDB server..."
inline constexpr int kTextInitError = 240;        // "Error while init WinSock"
inline constexpr int kTextSending = 241;          // "Sending query command..."
inline constexpr int kTextReceiving = 242;        // "Receiving query result..."
inline constexpr int kTextProcessing = 243;       // "Processing query result..."
inline constexpr int kTextTracksSelected = 245;   // "Total %d tracks selected, Length : %02d:%02d:%2d"
inline constexpr int kTextNoTracksSelected = 246; // "No tracks selected."
inline constexpr int kTextNoItem = 264;           // "No item found, please insert an Audio CD or refresh TOC."
inline constexpr int kTextNoAudioCd = 265;        // "No Audio CD Found."
inline constexpr int kTextNoMatch = 288;          // "No Match Found!"

inline constexpr int kTextServerAnswer = 3500;            // "The CDDB server answered: %s"
inline constexpr int kTextCddbRefused = 3501;             // a CDDB error line, with the "Email" hint
inline constexpr int kTextMusicBrainzAnswer = 3502;       // "The MusicBrainz server answered: %s"
inline constexpr int kTextMusicBrainzUnreadable = 3503;   // "The MusicBrainz answer could not be read: %s"
inline constexpr int kTextMusicBrainzTooLarge = 3504;     // the answer exceeds the limit (bytes)
inline constexpr int kTextConnectingMusicBrainz = 3505;   // "Connect to MusicBrainz server..."

} // namespace cdimport
