#pragma once
#include <string>

#include "base/text_lookup.h"

// Numbers of the virtual drive's user-visible texts (built-in table 3800-3899).
namespace vdrive::msg {

inline constexpr int kConfigAtLine = 3800;        // "%s, line %d: %s"
inline constexpr int kConfigUnknownKey = 3801;    // "unknown key \"%s\""
inline constexpr int kConfigBadValue = 3802;      // "bad value in \"%s\""
inline constexpr int kConfigOutsideSection = 3803; // "\"%s\" is outside a drive section"
inline constexpr int kConfigDuplicateDrive = 3804; // "the drive [%s] is configured twice"
inline constexpr int kConfigBadLine = 3805;       // "cannot understand \"%s\""
inline constexpr int kConfigUnreadable = 3806;    // "cannot read %s"
inline constexpr int kConfigNeedsImage = 3807;    // "the drive [%s] needs an image for its medium"
inline constexpr int kConfigInFile = 3808;        // "%s: %s"

inline constexpr int kCueAtLine = 3810;           // "%s, line %d: %s"
inline constexpr int kCueUnknownCommand = 3811;   // "unknown cue command \"%s\""
inline constexpr int kCueBadLine = 3812;          // "malformed line \"%s\""
inline constexpr int kCueUnknownFileType = 4353;  // "unknown FILE type (BINARY, MOTOROLA, WAVE, AIFF, FLAC or MP3): %s"
inline constexpr int kCueNotAudio = 3815;         // "only AUDIO tracks can be read: %s"
inline constexpr int kCueTrackOrder = 3816;       // "track numbers must run 1, 2, 3...: %s"
inline constexpr int kCueIndexOrder = 3817;       // "index times must increase: %s"
inline constexpr int kCueNoIndex1 = 3818;         // "track %s has no INDEX 01"
inline constexpr int kCueNoTracks = 3819;         // "no tracks in %s"
inline constexpr int kCueNoBinary = 3820;         // "cannot open the binary file %s"
inline constexpr int kCueBinarySize = 3821;       // "the binary file %s is shorter than its tracks or not whole 2352-byte sectors"
inline constexpr int kCueUnreadable = 3822;       // "cannot read %s"
inline constexpr int kCueInFile = 3823;           // "%s: %s"
inline constexpr int kCueCdTextFile = 3860;
inline constexpr int kCueNotCdAudio = 4350;       // "%s is not audio as on a CD (16-bit 44,100 Hz stereo)"
inline constexpr int kCueFileTooShort = 4351;     // "the file %s is shorter than this INDEX position"
inline constexpr int kCueTooManyTracks = 4352;    // "an audio CD has at most 99 tracks: %s"       // "the CD-TEXT file %s is missing or not whole 18-byte packs"

inline constexpr int kCliDrive = 3830;          // "Virtual drive [%s]: %s %s %s"
inline constexpr int kCliMedium = 3831;         // "  Medium: %s"
inline constexpr int kCliTrayOpen = 3832;       // "  Tray: open"
inline constexpr int kCliTrayClosed = 3833;     // "  Tray: closed"
inline constexpr int kCliDiscImage = 3834;      // "  Disc image: %s"
inline constexpr int kCliImageFolder = 3835;    // "  Image folder: %s"
inline constexpr int kCliLastImage = 3836;      // "Last image of [%s]: %s"
inline constexpr int kCliLastReport = 3837;     // "Last session report of [%s]: %s"
inline constexpr int kCliNoImageYet = 3838;     // "[%s] has not written an image yet."
inline constexpr int kCliNoDrives = 3839;       // "No virtual drive is configured in %s."
inline constexpr int kCliUnknownDrive = 3840;   // "There is no virtual drive named [%s]."
inline constexpr int kCliUsage = 3841;          // usage text
inline constexpr int kCliInserted = 3842;       // "[%s] now holds: %s"
inline constexpr int kCliEjected = 3843;        // "The tray of [%s] is open."
inline constexpr int kCliLoaded = 3844;         // "The tray of [%s] is closed."
inline constexpr int kCliRemoved = 3845;        // "[%s] is empty."
inline constexpr int kCliWriterYes = 3846;      // "  Writes CD-R and CD-RW"
inline constexpr int kCliReaderOnly = 3847;     // "  Reads only"
// Names of the media, in the order of MediumKind.
inline constexpr int kMediumNames = 3850;       // 3850-3857

} // namespace vdrive::msg
