#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdrive/command_table.h"
#include "vdrive/cue_image_loader.h"
#include "vdrive/disc_reader.h"
#include "vdrive/drive_config.h"
#include "vdrive/drive_environment.h"
#include "vdrive/drive_state_file.h"
#include "vdrive/read_cache.h"
#include "vdrive/sense.h"
#include "vdrive/session_lock.h"
#include "vdrive/session_report.h"
#include "vdrive/virtual_drive.h"
#include "vdrive/write_pacer.h"
#include "vdrive/write_session.h"

// The inside of VirtualDrive: the command set, the medium, the write session
// and the state kept in files. Not thread-safe; VirtualDrive serialises calls.
namespace vdrive {

class ImageSink;

class DriveCore {
public:
    DriveCore(VirtualDriveConfig config, DriveEnvironment environment);
    ~DriveCore();

    base::ScsiResult execute(std::span<const std::uint8_t> cdb, base::DataDirection direction, std::span<std::uint8_t> buffer);

    const VirtualDriveConfig& config() const { return config_; }
    DriveStatus status();
    void insertBlank(MediumKind kind);
    std::optional<ImageError> insertImage(const std::filesystem::path& cueFile, MediumKind kind);
    void removeMedium();
    void openTray();
    void closeTray();

    // Size of mode page 05h (page length 32h).
    static constexpr std::size_t kWritePageBytes = 0x32 + 2;
    // Size of mode page 01h (page length 0Ah).
    static constexpr std::size_t kErrorRecoveryPageBytes = 0x0A + 2;

private:
    using Cdb = std::span<const std::uint8_t>;
    using Buffer = std::span<std::uint8_t>;

    struct Medium {
        MediumKind kind = MediumKind::None;
        std::optional<DiscImage> image;
    };

    // The media event GET EVENT STATUS NOTIFICATION reports next.
    enum class MediaEvent : std::uint8_t { None = 0, NewMedia = 2, MediaRemoval = 3 };

    base::ScsiResult dispatch(const CommandSpec& command, Cdb cdb, base::DataDirection direction, Buffer buffer);

    // Identity, control and parameters.
    base::ScsiResult inquiry(Cdb cdb, Buffer buffer);
    base::ScsiResult testUnitReady();
    base::ScsiResult requestSense(Cdb cdb, Buffer buffer);
    base::ScsiResult startStopUnit(Cdb cdb);
    base::ScsiResult preventAllowMediumRemoval(Cdb cdb);
    base::ScsiResult modeSense(Cdb cdb, Buffer buffer);
    base::ScsiResult modeSelect(Cdb cdb, base::DataDirection direction, Buffer buffer);
    std::optional<Sense> selectPage(std::span<const std::uint8_t> page, std::string& reason);
    std::optional<Sense> selectWriteParameters(std::span<const std::uint8_t> page, std::string& reason);
    base::ScsiResult setCdSpeed(Cdb cdb);
    std::vector<std::uint8_t> writeParametersPage(int pageControl) const;
    std::vector<std::uint8_t> errorRecoveryPage(int pageControl) const;
    std::vector<std::uint8_t> capabilitiesPage(int pageControl) const;

    // Status of the drive and its features.
    base::ScsiResult getConfiguration(Cdb cdb, Buffer buffer);
    base::ScsiResult getEventStatusNotification(Cdb cdb, Buffer buffer);
    base::ScsiResult mechanismStatus(Cdb cdb, Buffer buffer);
    base::ScsiResult readBufferCapacity(Cdb cdb, Buffer buffer);
    std::uint16_t currentProfile() const;

    // Disc information.
    base::ScsiResult readCapacity(Cdb cdb, Buffer buffer);
    base::ScsiResult readDiscInformation(Cdb cdb, Buffer buffer);
    base::ScsiResult readTrackInformation(Cdb cdb, Buffer buffer);
    base::ScsiResult readToc(Cdb cdb, Buffer buffer);
    base::ScsiResult readFullToc(Cdb cdb, Buffer buffer);
    base::ScsiResult readAtip(Cdb cdb, Buffer buffer);
    base::ScsiResult readCdText(Cdb cdb, Buffer buffer);

    // Audio reads.
    base::ScsiResult read10(Cdb cdb, Buffer buffer);
    base::ScsiResult readCd(Cdb cdb, Buffer buffer);
    base::ScsiResult readCdMsf(Cdb cdb, Buffer buffer);
    // What a read hands over per block: main channel, C2 pointers, sub-channel.
    struct ReadShape {
        std::size_t mainBytes = kAudioBlockBytes;
        std::size_t c2Bytes = 0;  // 0, 294 or 296
        std::size_t subBytes = 0; // 0, 16 or 96
        std::size_t blockBytes() const { return mainBytes + c2Bytes + subBytes; }
    };
    base::ScsiResult readCdBlocks(Cdb cdb, int lba, long long blocks, Buffer buffer);
    base::ScsiResult readAudio(int lba, long long blocks, Buffer buffer);
    base::ScsiResult readBlocks(int lba, long long blocks, const ReadShape& shape, Buffer buffer);
    ReadBlock blockAsRead(int lba, std::span<const std::uint8_t> fromDisc);
    void putBlock(const ReadBlock& block, int lba, const ReadShape& shape, Buffer out);
    base::ScsiResult playAudio12(Cdb cdb);
    base::ScsiResult readSubChannel(Cdb cdb, Buffer buffer);

    // Writing.
    base::ScsiResult sendOpcInformation();
    base::ScsiResult sendCueSheet(Cdb cdb, base::DataDirection direction, Buffer buffer);
    base::ScsiResult write10(Cdb cdb, base::DataDirection direction, Buffer buffer);
    base::ScsiResult synchronizeCache();
    base::ScsiResult closeTrackSession(Cdb cdb);
    base::ScsiResult blank(Cdb cdb);

    // Medium.
    std::optional<Sense> mediumAbsent() const;
    bool isBlank() const;
    bool isReadable() const;
    bool isErasable() const;
    bool isSpoiled() const;
    SessionGeometry geometry() const;
    int capacityBlocks() const;
    void setMedium(Medium medium);
    Medium loadMedium(MediumKind kind, const std::filesystem::path& cue);
    void noteMediumChange(bool present);
    void swapInFreshBlank();

    // Write parameters as selected.
    int writeType() const { return writePage_[2] & 0x0F; }
    bool testWrite() const { return (writePage_[2] & 0x10) != 0; }
    bool underrunProtection() const { return (writePage_[2] & 0x40) != 0; }
    int dataBlockType() const { return writePage_[4] & 0x0F; }
    int effectiveSpeed() const;

    // Sessions and their reports.
    base::ScsiResult refuseWrite(std::string command, Sense sense, std::string reason);
    // Refuses the start of a session: the refusal goes into a report of its
    // own (outcome "refused") and the session lock is let go.
    base::ScsiResult refuseStart(std::string command, Sense sense, std::string reason);
    // Takes the session lock and the latest state of the shared drive; false
    // while another process is writing.
    bool takeSessionLock();
    void openReport();
    // Opens the image sink (none for a test write) and the pacer. False when
    // the image files cannot be created.
    bool beginSession(bool withSubchannel);
    // The session is open: the state file names it until it ends.
    void startSession(std::unique_ptr<WriteSession> session);
    void saveReport();
    bool completeSession();
    base::ScsiResult failSession(Sense sense, const std::string& reason, std::string command);
    // Ends the session before its last block: what reached the disc spoils it.
    void endSession(const std::string& outcome);
    void abandonSession(const std::string& why);
    void closeReport(const std::string& outcome);
    void afterRealWrite(bool completed, const std::optional<DiscImage>& written);
    std::filesystem::path reserveImageBase();
    void armSessionFaults();
    // The last block of the session was written.
    void writesDone();

    // Faults.
    // Whether a fault of this repeat fires now (a fault shown once is spent).
    static bool fires(Repeat repeat, bool& spent);
    std::optional<Sense> readFault(int lba, long long blocks);
    // The drive spins the disc up: NOT READY (02/04/01) for spin_up_ms from now.
    void spinUp();
    std::optional<Sense> spinningUp();

    // State shared with other processes.
    void persist();
    void reloadIfChanged(bool force = false);
    void applyState(const PersistedState& state);
    // Whether another process is writing on this drive now. A session whose
    // process went away is ended here as abandoned.
    bool anotherHostWriting();
    void recoverAbandonedSession(const PersistedState& state);

    base::ScsiResult refuse(Sense sense);

    VirtualDriveConfig config_;
    DriveEnvironment environment_;
    Medium medium_;
    bool trayOpen_ = false;
    std::array<std::uint8_t, kWritePageBytes> writePage_{};
    std::array<std::uint8_t, kErrorRecoveryPageBytes> errorRecoveryPage_{};
    int blockLength_ = 2048;         // from a MODE SELECT block descriptor: 2048 or 2352
    int requestedSpeed_ = 0;         // factor; 0 = maximum
    std::optional<Sense> attention_ = sense::kPowerOnReset;
    MediaEvent mediaEvent_ = MediaEvent::None;
    bool preventRemoval_ = false;
    int busyLeft_ = 0;
    Sense busySense_ = sense::kLongWriteInProgress;
    int busyCueLeft_ = 0;
    int busyWriteLeft_ = 0;
    int pendingBusyAnswers_ = 0;

    // Injected faults: the ones shown once, and what the next TEST UNIT READY reports.
    struct Spent {
        bool syncCache = false;
        bool afterWrites = false;
        bool blankPoll = false;
        bool writeError = false;
        bool readError = false;
        bool corruptRead = false;
        bool corruptWrite = false;
    } spent_;
    std::optional<Sense> nextTestUnitReady_;
    std::optional<SenseFault> blankPollFault_; // armed by BLANK

    SessionLock lock_;
    bool foreignSession_ = false; // the state file names another process's open session
    std::unique_ptr<ImageSink> sink_;
    std::unique_ptr<WriteSession> session_;
    std::unique_ptr<WritePacer> pacer_;
    std::optional<SessionReport> report_;
    std::filesystem::path reportFile_;
    std::filesystem::path imageBase_;
    std::vector<Refusal> pendingRefusals_;
    std::filesystem::path lastImage_;
    std::filesystem::path lastReport_;

    DiscReader discReader_;
    ReadCache readCache_;
    long long unstableReads_ = 0;     // reads of the unstable block that met its damage
    std::optional<int> lastReadLba_;  // the current position READ SUB-CHANNEL reports
    bool firstAccess_ = true;         // no command of this host yet
    std::optional<DriveClock::TimePoint> readyAt_;
    std::optional<FileStamp> stateStamp_;
};

} // namespace vdrive
