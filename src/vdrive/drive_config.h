#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text_lookup.h"
#include "vdrive/disc_time.h"
#include "vdrive/medium_kind.h"
#include "vdrive/sense.h"

// What one virtual drive is: its model strings, what it can write, the medium
// it starts with, where its images go, its emulated speed and the faults it
// is told to show. Filled from one section of vdrive.ini, or by a test.
namespace vdrive {

struct MediumSpec {
    MediumKind kind = MediumKind::BlankCdR;
    int capacityMinutes = 80;                 // 74 or 80 for a blank
    Msf leadInStart{97, 26, 66};              // reported for a blank medium
    std::optional<Msf> lastLeadOutStart;      // default from the capacity
    std::filesystem::path image;              // the .cue of a written or pressed disc

    // The last possible start of the lead-out: 79:59:74 for 80 minutes,
    // 74:00:00 for 74 minutes, unless configured.
    Msf lastPossibleLeadOutStart() const;
};

// How often an injected fault shows: at its first occasion in this process,
// or at every one.
enum class Repeat { Once, Always };

// A CHECK CONDITION with the given sense.
struct SenseFault {
    Sense sense;
    Repeat repeat = Repeat::Once;
};

// A fault tied to one block of the disc.
struct BlockFault {
    int lba = 0;
    Repeat repeat = Repeat::Once;
};

// A damaged sector: its first `reads` reads that do not come from the read
// cache return changed bytes, different each time (every read when always).
struct UnstableRead {
    int lba = 0;
    int reads = 1;
    bool always = false;
};

// Injected faults and timing.
struct FaultSpec {
    int busyCueSheet = 0;      // NOT READY answers to SEND CUE SHEET, per session
    int busyWrite = 0;         // NOT READY answers to the first WRITEs of a session
    int busyAfterBlank = 0;    // NOT READY answers after BLANK
    int busyAfterLeadOut = 0;  // NOT READY answers after the session is closed
    std::optional<int> busyAscq; // 7 or 8 for every busy answer; default 07 after BLANK, 08 otherwise
    std::optional<SenseFault> syncCache;      // SYNCHRONIZE CACHE that would close a session
    std::optional<SenseFault> afterWrites;    // the first TEST UNIT READY once every block is written
    std::optional<SenseFault> blankPoll;      // TEST UNIT READY after a BLANK (after its busy answers)
    std::optional<BlockFault> writeError;     // a WRITE covering the block fails with 03/0C/00
    std::optional<BlockFault> readError;      // a read covering the block fails with 03/11/05
    std::optional<BlockFault> corruptRead;    // a read of the block returns changed bytes
    std::optional<BlockFault> corruptWrite;   // the block is recorded with changed bytes, unnoticed
    std::optional<UnstableRead> unstableRead; // the block reads differently each time
    std::set<int> refusedSpeeds;      // SET CD SPEED write factors refused (0 = maximum)
    bool notBlank = false;            // a CD-R / CD-RW presented as used (incomplete) disc
};

struct VirtualDriveConfig {
    std::string name = "Virtual Recorder"; // the section name
    std::string vendor = "SONATRIX";       // INQUIRY strings, blank-padded to 8/16/4
    std::string product = "VIRTUAL CD-RW";
    std::string revision = "1.0";
    bool writer = true;

    MediumSpec medium;
    bool sessionAtOnce = true;            // write type 2 accepted
    bool raw = true;                      // write type 3 accepted
    std::set<int> rawBlockTypes{1, 2, 3}; // data block types accepted for raw writing

    std::filesystem::path imageFolder;    // where images and the state file go
    std::string namePattern = "{drive}-{n}";
    bool imageRecorder = false;           // a fresh blank at the eject after a burn
    bool persistState = true;             // keep the medium in <imageFolder>/<name>.state

    int speed = 0;                        // emulated speed factor; 0 = instant
    int readOffset = 0;                   // samples; a read of block L starts this many samples before it
    int writeOffset = 0;                  // samples; audio sent for sample p is recorded at p + this
    int readCacheKb = 0;                  // most recently read audio kept by the drive; 0 = none
    int spinUpMs = 0;                     // NOT READY (02/04/01) this long after a load
    std::size_t bufferBytes = 2 * 1024 * 1024;
    int minTrackSeconds = 0;              // shorter tracks are refused (the Red Book's minimum is 4)
    bool cdTextChecks = true;             // CD-TEXT sequence numbers, size information and pack types
    FaultSpec faults;

    // The state file of this drive, or empty when state is not kept.
    std::filesystem::path stateFile() const;
};

// A refusal of vdrive.ini: the line (0 when not tied to one) and a message
// number with its one argument.
struct ConfigError {
    std::filesystem::path file;
    int line = 0;
    int messageId = 0;
    std::string argument;
};

struct ConfigLoad {
    std::vector<VirtualDriveConfig> drives; // empty when error is set
    std::optional<ConfigError> error;
};

// The message shown for a refused vdrive.ini: "<file>, line <n>: <reason>".
std::string describeConfigError(const ConfigError& error, const base::TextLookup& texts);

inline constexpr const char* kConfigFileName = "vdrive.ini";

// Reads a vdrive.ini. A missing file gives no drives and no error; a bad file
// gives the error and no drives. Relative image folders count from the
// file's folder; the default image folder is "images" beside the file.
ConfigLoad loadDriveConfigs(const std::filesystem::path& file);
// The same from text (file names the origin for messages and relative paths).
ConfigLoad parseDriveConfigs(std::string_view text, const std::filesystem::path& file);

// The writable configuration directory by the program's one rule
// (base/writable_dirs.h), with the given directory as --config-dir.
std::filesystem::path writableConfigDir(const std::optional<std::filesystem::path>& given = std::nullopt);
// writableConfigDir(given) / "vdrive.ini".
std::filesystem::path defaultConfigFile(const std::optional<std::filesystem::path>& given = std::nullopt);

} // namespace vdrive
