#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vdrive/cue_image_loader.h"
#include "vdrive/drive_config.h"
#include "vdrive/drive_state_file.h"
#include "vdrive/sense.h"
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
    explicit DriveCore(VirtualDriveConfig config);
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

private:
    using Cdb = std::span<const std::uint8_t>;
    using Buffer = std::span<std::uint8_t>;

    struct Medium {
        MediumKind kind = MediumKind::None;
        std::optional<DiscImage> image;
    };

    // Commands without a medium: identity, control and parameters.
    base::ScsiResult inquiry(Cdb cdb, Buffer buffer);
    base::ScsiResult testUnitReady();
    base::ScsiResult requestSense(Cdb cdb, Buffer buffer);
    base::ScsiResult startStopUnit(Cdb cdb);
    base::ScsiResult modeSense(Cdb cdb, Buffer buffer);
    base::ScsiResult modeSelect(Cdb cdb, base::DataDirection direction, Buffer buffer);
    std::optional<Sense> selectWriteParameters(std::span<const std::uint8_t> page, std::string& reason);
    base::ScsiResult setCdSpeed(Cdb cdb);
    std::vector<std::uint8_t> writeParametersPage(int pageControl) const;
    std::vector<std::uint8_t> capabilitiesPage() const;

    // Disc information.
    base::ScsiResult readDiscInformation(Cdb cdb, Buffer buffer);
    base::ScsiResult readTrackInformation(Cdb cdb, Buffer buffer);
    base::ScsiResult readToc(Cdb cdb, Buffer buffer);

    // Audio reads.
    base::ScsiResult readCd(Cdb cdb, Buffer buffer);
    base::ScsiResult readAudio(int lba, int blocks, Buffer buffer);
    base::ScsiResult playAudio12(Cdb cdb);

    // Writing.
    base::ScsiResult sendOpcInformation();
    base::ScsiResult sendCueSheet(Cdb cdb, base::DataDirection direction, Buffer buffer);
    base::ScsiResult write10(Cdb cdb, base::DataDirection direction, Buffer buffer);
    base::ScsiResult synchronizeCache();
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
    std::ifstream& reader();

    // Write parameters as selected.
    int writeType() const { return writePage_[2] & 0x0F; }
    bool testWrite() const { return (writePage_[2] & 0x10) != 0; }
    bool underrunProtection() const { return (writePage_[2] & 0x40) != 0; }
    int dataBlockType() const { return writePage_[4] & 0x0F; }
    int effectiveSpeed() const;

    // Sessions and their reports.
    void openReport();
    base::ScsiResult refuseWrite(std::string command, Sense sense, std::string reason);
    void saveReport();
    // Ends any session not yet written to, opens the image sink (none for a
    // test write) and the pacer; the caller then makes the session on the
    // sink. False when the image files cannot be created.
    bool prepareSession(bool withSubchannel);
    bool sessionHasData() const;
    // False when the image could not be recorded.
    bool completeSession();
    base::ScsiResult failSession(Sense sense, const std::string& reason, std::string command);
    void abandonSession(const std::string& why);
    void closeReport(const std::string& outcome);
    void afterRealWrite(bool completed, const std::optional<DiscImage>& written);
    std::filesystem::path reserveImageBase();

    // State that outlives the process.
    void persist();
    void reloadIfChanged();
    void applyState(const PersistedState& state);

    base::ScsiResult refuse(Sense sense);

    VirtualDriveConfig config_;
    Medium medium_;
    bool trayOpen_ = false;
    std::array<std::uint8_t, kWritePageBytes> writePage_{};
    int requestedSpeed_ = 0; // factor; 0 = maximum
    bool unitAttention_ = false;
    Sense lastSense_ = sense::kNoSense;
    int busyLeft_ = 0;
    Sense busySense_ = sense::kLongWriteInProgress;
    int busyCueLeft_ = 0;
    int busyWriteLeft_ = 0;

    std::unique_ptr<ImageSink> sink_;
    std::unique_ptr<WriteSession> session_;
    std::unique_ptr<WritePacer> pacer_;
    std::optional<SessionReport> report_;
    std::filesystem::path reportFile_;
    std::filesystem::path imageBase_;
    std::vector<Refusal> pendingRefusals_;
    std::filesystem::path lastImage_;
    std::filesystem::path lastReport_;

    std::ifstream reader_;
    std::filesystem::path readerPath_;
    std::optional<std::filesystem::file_time_type> stateStamp_;
};

} // namespace vdrive
