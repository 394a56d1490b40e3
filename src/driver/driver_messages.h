#pragma once

// The numbers the recorder drivers and the erase worker use: window messages
// between workers and windows, and the message-table texts they report.
namespace driver {

// Window messages posted to the burn dialog while a driver prepares or closes a disc.
inline constexpr int kMsgLeadInProgress = 1228;
inline constexpr int kMsgLeadOutProgress = 1230;
inline constexpr int kMsgFlushingCache = 1237;
inline constexpr int kMsgPleaseWait = 1238;

// Window messages posted by the erase worker to the erase dialog.
inline constexpr int kMsgEraseElapsed = 1635;  // wParam: milliseconds since BLANK was sent
inline constexpr int kMsgEraseFinished = 1636; // the recorder is ready again
inline constexpr int kMsgEraseFailed = 1637;   // text: what to show

// Texts of the message table.
inline constexpr int kTextSpeedError = 109;
inline constexpr int kTextSessionInfoError = 110;
inline constexpr int kTextCreateCueSheetError = 111;
inline constexpr int kTextSetCueSheetError = 112;
inline constexpr int kTextLeadOutError = 113;
inline constexpr int kTextLeadInError = 114;
inline constexpr int kTextWriteDataError = 115;
inline constexpr int kTextWriteParametersError = 116;
inline constexpr int kTextNoDriver = 136;
inline constexpr int kTextQuickErase = 337;
inline constexpr int kTextFullErase = 338;
inline constexpr int kTextQuickEraseDescription = 339;
inline constexpr int kTextFullEraseDescription = 340;
inline constexpr int kTextEraseButton = 341;
inline constexpr int kTextEraseElapsed = 342;
inline constexpr int kTextNoEraseDisc = 343;
inline constexpr int kTextFinishFailed = 3900;   // the recorder did not confirm the end of the write
inline constexpr int kTextEraseRefused = 3950;   // BLANK refused (sense line in the log)
inline constexpr int kTextEraseFailed = 3951;    // "...%s" with the sense line
inline constexpr int kTextEraseTimedOut = 3952;  // "...%d minutes..."
inline constexpr int kTextEraseNotSent = 3953;   // BLANK did not reach the recorder
inline constexpr int kTextEraseDone = 3954;      // log line of a finished erase
inline constexpr int kTextEraseCancelled = 3955; // log line of a cancelled erase

} // namespace driver
