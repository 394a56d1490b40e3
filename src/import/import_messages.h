#pragma once

// Numbers of the messages and texts of the CD import.
namespace cdimport {

// From the CDDB and MusicBrainz workers to the import dialog. The error and
// progress texts travel in Message::text; the results in Message::payload.
inline constexpr int kMsgDriveJobDone = 1762;     // payload: the import dialog's drive job outcome
inline constexpr int kMsgDriveWaiting = 1765;     // a drive job waits for the reader to spin up
inline constexpr int kMsgLookupError = 1624;        // text: error, shown with the error icon
inline constexpr int kMsgLookupProgress = 1625;     // text: for the status line
inline constexpr int kMsgCddbQueryFinished = 1626;  // payload: CddbQueryResult
inline constexpr int kMsgCddbReadFinished = 1627;   // payload: CddbReadResult
inline constexpr int kMsgMusicBrainzFinished = 1628; // payload: MusicBrainzResult

// From the extraction worker to the "Extracting Audio Track" dialog.
inline constexpr int kMsgExtractTrackStarted = 1240; // text: the title; lParam: the row index
inline constexpr int kMsgExtractFinished = 1241;     // all tracks done
inline constexpr int kMsgExtractProgress = 1242;     // wParam: per mille of all blocks; lParam: elapsed ms
inline constexpr int kMsgExtractError = 1243;        // text: the error, shown with the error icon
inline constexpr int kMsgExtractWaitingForDrive = 4102; // the reader is spinning up before the first read

// Texts.
inline constexpr int kTextNumberColumn = 215;     // "#"
inline constexpr int kTextTitleColumn = 216;      // "Title"
inline constexpr int kTextLengthColumn = 217;     // "Length"
inline constexpr int kTextTrackTitle = 219;       // "Track %02d"
inline constexpr int kTextSelectTrack = 220;      // "Please select at least one track."
inline constexpr int kTextCurrentTrack = 221;     // "%s"
inline constexpr int kTextGenreColumn = 222;      // "Genre"
inline constexpr int kTextArtistColumn = 223;     // "Artist"
inline constexpr int kTextAlbumColumn = 224;      // "Album"
inline constexpr int kTextDiscIdColumn = 225;     // "Disc ID"
inline constexpr int kTextTimeElapsed = 226;      // "%02d:%02d"
inline constexpr int kTextTimeEstimated = 227;    // "%02d:%02d"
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
inline constexpr int kTextReadingDisc = 4080;          // "Reading the disc…"
inline constexpr int kTextTracksSelectedLength = 4078; // "Total %d tracks selected, Length: %02d:%02d"
inline constexpr int kTextTracksSelected = 245;   // "Total %d tracks selected, Length : %02d:%02d:%2d"
inline constexpr int kTextNoTracksSelected = 246; // "No tracks selected."
inline constexpr int kTextAllocError = 247;       // "Error while alloc memory."
inline constexpr int kTextCannotCreateFile = 248; // "Can't create file."
inline constexpr int kTextRipError = 249;         // "Error while ripping CD audio"
inline constexpr int kTextNoDiscSpace = 250;      // not enough free space in the temporary folder (%s)
inline constexpr int kTextNoItem = 264;           // "No item found, please insert an Audio CD or refresh TOC."
inline constexpr int kTextNoAudioCd = 265;        // "No Audio CD Found."
inline constexpr int kTextNoMatch = 288;          // "No Match Found!"

inline constexpr int kTextServerAnswer = 3500;            // "The CDDB server answered: %s"
inline constexpr int kTextCddbRefused = 3501;             // a CDDB error line, with the "Email" hint
inline constexpr int kTextMusicBrainzAnswer = 3502;       // "The MusicBrainz server answered: %s"
inline constexpr int kTextMusicBrainzUnreadable = 3503;   // "The MusicBrainz answer could not be read: %s"
inline constexpr int kTextMusicBrainzTooLarge = 3504;     // the answer exceeds the limit (bytes)
inline constexpr int kTextConnectingMusicBrainz = 3505;   // "Connect to MusicBrainz server..."
inline constexpr int kTextCountryDateColumn = 3506;       // "Country / Date"
inline constexpr int kTextReleaseColumn = 3507;           // "Disc ID / Release ID"
inline constexpr int kTextReadsDisagree = 3508;           // log: track, block, reads
inline constexpr int kTextReadFailed = 3509;              // log: track, blocks, block, sense
inline constexpr int kTextVendorReadNotPermitted = 3904; // the kernel refused D4h/D8h (EPERM)
inline constexpr int kTextWaitingForDrive = 4100;        // "waiting for the drive"
inline constexpr int kTextDriveNeverReady = 4101;        // the drive still spins up after %d seconds
inline constexpr int kTextTrackChecksum = 3510;           // log: track, file, CRC32
inline constexpr int kTextTrackChecksumSecure = 3511;     // log: track, file, CRC32, runs read again
inline constexpr int kTextWaveWriteFailed = 3512;         // file, the system's reason
inline constexpr int kTextCannotCreateFileNamed = 3513;   // log: file, the system's reason
inline constexpr int kTextCdPlayerDatabaseNotSaved = 4001; // "...%s...%s" Cdplayer.ini, the system's reason
inline constexpr int kTextCddbAnswerTooLarge = 4002;       // "...%d..." the most bytes read


// The rip's verification, files and report.
inline constexpr int kTextAccuratelyRipped = 4150;     // track, confidence, "v1"/"v2"
inline constexpr int kTextNotAccurate = 4151;          // track
inline constexpr int kTextNotInDatabase = 4152;        // track
inline constexpr int kTextAccurateRipServer = 4153;    // the server's status line
inline constexpr int kTextAccurateRipUnreadable = 4154;
inline constexpr int kTextAccurateRipTransport = 4155; // libcurl's text and code
inline constexpr int kTextAccurateRipSummary = 4156;   // accurate, tracks, mismatches, not in database
inline constexpr int kTextFileExists = 4157;           // the file: Overwrite (Yes) / Keep both (No) / Skip (Cancel)
inline constexpr int kTextFileExistsRefused = 4158;    // the file (the command line without --overwrite)
inline constexpr int kTextFlacWriteFailed = 4159;      // file, reason
inline constexpr int kTextOffsetFound = 4161;          // offset, tracks matched, tracks, confidence
inline constexpr int kTextOffsetNotFound = 4162;       // range
inline constexpr int kTextOffsetNotInDatabase = 4163;
inline constexpr int kTextRipLogFailed = 4165;         // file, reason
inline constexpr int kTextAccurateRipLookingUp = 4166;
inline constexpr int kTextFindingOffset = 4167;
inline constexpr int kTextStoreOffset = 4168;          // offset
inline constexpr int kTextRenameFailed = 4169;         // file, reason
inline constexpr int kTextAccurateRipWithout = 4160;   // no audio track: nothing to verify
// Labels of the rip's .log.
inline constexpr int kTextLogDrive = 4170;
inline constexpr int kTextLogReadOffset = 4171;
inline constexpr int kTextLogSecureOn = 4172;
inline constexpr int kTextLogSecureOff = 4173;
inline constexpr int kTextLogFormat = 4174;
inline constexpr int kTextLogDisc = 4175;
inline constexpr int kTextLogIds = 4176;
inline constexpr int kTextLogToc = 4177;
inline constexpr int kTextLogTrack = 4178;
inline constexpr int kTextLogFile = 4179;
inline constexpr int kTextLogCrc = 4180;
inline constexpr int kTextLogRereads = 4181;
inline constexpr int kTextLogAccurateRipSums = 4182;
inline constexpr int kTextLogDone = 4183;              // tracks written, tracks
inline constexpr int kTextLogFailed = 4184;            // tracks written, tracks

// From the extraction worker: the rip's verification (payload: RipSummary),
// before 1241.
inline constexpr int kMsgRipVerified = 4199;

} // namespace cdimport
