#pragma once

#include "audio/audio_messages.h"
#include "driver/driver_messages.h"

// The numbers of the burn: window messages between the burn workers and the
// burn dialog, and the message-table texts the burn shows. The numbers the
// audio producers and the drivers post come from their own headers.
namespace burn {

// Window messages posted to the burn dialog.
inline constexpr int kMsgNormalizeDone = 1225;
inline constexpr int kMsgAudioWriting = 1226;      // StartDAO succeeded
inline constexpr int kMsgTrackProgress = 1229;     // value / total
inline constexpr int kMsgBurnSucceeded = 1231;
inline constexpr int kMsgTrackDataDone = 1232;
// The verify after the burn.
inline constexpr int kMsgVerifyTrack = 4240;       // wParam: the track number (1-based) now read back
inline constexpr int kMsgVerifyProgress = 4241;    // samples compared / samples in all
inline constexpr int kMsgVerified = 4242;          // text: the outcome line
// The loudness pre-pass: one track measured (payload: TrackLoudness).
inline constexpr int kMsgTrackLoudness = 4257;

// Texts of the message table.
inline constexpr int kTextClose = 156;
inline constexpr int kTextDiscInfoError = 157;
inline constexpr int kTextInsertBlank = 158;
inline constexpr int kTextNoInternalDriver = 159;
inline constexpr int kTextNotReady = 160;
inline constexpr int kTextSummary = 164;
inline constexpr int kTextFlushingCache = 166;
inline constexpr int kTextSendingCueSheet = 167;
inline constexpr int kTextPleaseWait = 169;
inline constexpr int kTextBurnedSuccessfully = 172;
inline constexpr int kTextSimulationPassed = 173;
inline constexpr int kTextNoWriter = 178;
inline constexpr int kTextDiscTooSmall = 213;
inline constexpr int kTextOverBurn = 214;
inline constexpr int kTextNoTrackChecked = 287;
inline constexpr int kTextSimulationStarted = 309;
inline constexpr int kTextBurningStarted = 310;
inline constexpr int kTextSimulationCompleted = 311;
inline constexpr int kTextBurningCompleted = 312;
inline constexpr int kTextSimulation = 318;
inline constexpr int kTextConvertedTracks = 334;
inline constexpr int kTextCheckSourceProperties = 335;
inline constexpr int kTextSimulationQuestion = 336;

// Texts added on Linux: the burn dialog's own labels, and refusals.
inline constexpr int kTextBurnDialogCaption = 3400;  // "Burning Audio CD"
inline constexpr int kTextSimulate = 3401;
inline constexpr int kTextWriteCd = 3402;
inline constexpr int kTextWritingSpeed = 3403;
inline constexpr int kTextNormalize = 3404;
inline constexpr int kTextExactLengths = 4255;  // "Exact track lengths (gapless)"
inline constexpr int kTextLoudnessLine = 4256;  // "Track %d: %.1f LUFS, true peak %.1f dBTP, gain %+.1f dB"
// The settings page's normalisation and resampling choices.
inline constexpr int kTextNormalizeBy = 4258;         // "Normalize by:"
inline constexpr int kTextNormalizeByPeak = 4259;     // the three NormalizeMode choices, in order
inline constexpr int kTextNormalizeByTrackLoudness = 4260;
inline constexpr int kTextNormalizeByAlbumLoudness = 4261;
inline constexpr int kTextLoudnessTarget = 4262;      // "Loudness target (LUFS):"
inline constexpr int kTextResampling = 4263;          // "Resampling:"
inline constexpr int kTextResamplerLinear = 4264;     // the two ResamplerKind choices, in order
inline constexpr int kTextResamplerSoxr = 4265;
// The progress page's loudness table: its column headings.
inline constexpr int kTextLoudnessTrack = 4266;
inline constexpr int kTextLoudnessIntegrated = 4267;
inline constexpr int kTextLoudnessTruePeak = 4268;
inline constexpr int kTextLoudnessGain = 4269;
// The words the options sheet uses for a number outside its limits.
inline constexpr int kTextWholeNumberBetween = 3100;  // "Enter a whole number from %d to %d."
inline constexpr int kTextWriteCdText = 3405;
inline constexpr int kTextStageNormalizing = 3406;
inline constexpr int kTextStageTableOfContents = 3407;
inline constexpr int kTextStageTrackData = 3408;
inline constexpr int kTextStageClosing = 3409;
inline constexpr int kTextOk = 3410;
inline constexpr int kTextCancel = 3411;
inline constexpr int kTextErrorPage = 3412;
inline constexpr int kTextCancelledPage = 3413;
inline constexpr int kTextSuccessPage = 3414;
inline constexpr int kTextSpeedFactor = 3415;         // "%dx"
inline constexpr int kTextSpeedMaximum = 3416;        // "Maximum"
inline constexpr int kTextTooManyTracks = 3417;       // more than 99 checked tracks
inline constexpr int kTextStopWriting = 3901;         // Escape or the close box while a disc is written
inline constexpr int kTextReadOnlyRecorder = 3903;    // the recorder's node opened for reading only

// The verify after the burn.
inline constexpr int kTextVerifyAfterBurning = 4200;  // the settings page's check box
inline constexpr int kTextVerifyingTrack = 4201;      // "Verifying track %d"
inline constexpr int kTextVerified = 4202;            // tracks, offset
inline constexpr int kTextVerifyDifference = 4203;    // track, "mm:ss.ff", differing samples
inline constexpr int kTextVerifyReadError = 4204;     // track, sense line
inline constexpr int kTextVerifyNoOffset = 4205;      // track
inline constexpr int kTextVerifyCancelled = 4206;     // the cancelled page after a cancelled verify
inline constexpr int kTextVerifyTimes = 4207;         // elapsed and estimated minutes and seconds
inline constexpr int kTextVerifyNeedsRealWrite = 4208; // --verify with --simulate
inline constexpr int kTextVerifyStarted = 4209;       // the log line

} // namespace burn
