#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/scsi_transport.h"
#include "driver/cdr_driver.h"

// Stand-ins for the recorder: a transport that answers the medium questions
// of the burn dialog, and a driver that records what the write thread gives it.
namespace burntest {

struct Medium {
    std::vector<bool> readyAnswers;  // TEST UNIT READY answers in turn (true ready); then ready
    bool discInfoFails = false;
    std::vector<bool> blankAnswers;  // READ DISC INFORMATION in turn; then blank
    std::int32_t capacityFrames = 359849;
};

class MediumTransport final : public device::ScsiTransport {
public:
    explicit MediumTransport(Medium medium = {});

    int SendCommand(std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> dataOut,
                    std::span<std::uint8_t> dataIn) override;
    int Init(int, int) override { return 1; }
    int SelectDevice(int) override { return 1; }
    // The one recorder the transport lists.
    void listRecorder(const device::DeviceEntry& entry)
    {
        clearTables();
        addDevice(entry);
        setCurrentIndex(0);
    }
    // A new medium, asked about from its first answer on.
    void setMedium(Medium m)
    {
        medium = std::move(m);
        readyAsked_ = 0;
        blankAsked_ = 0;
    }

    Medium medium;
    std::atomic<int> ejects = 0;
    std::atomic<int> failEjects = 0;  // this many ejects fail first

private:
    std::size_t readyAsked_ = 0;
    std::size_t blankAsked_ = 0;
};

// What the write thread did to the driver.
struct WriteRecord {
    std::vector<std::uint8_t> audio;        // every byte written, in order
    std::vector<std::size_t> writeFrames;   // frames per WriteData call
    bool addressesInOrder = true;
    int sessionInfoCalls = 0;
    int startCalls = 0;
    int finishCalls = 0;
};

class RecordingDriver final : public driver::CDRDriver {
public:
    explicit RecordingDriver(const base::TextLookup& texts, std::string name = "MMC");

    int GetSessionInfo(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;
    int StartDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;
    int WriteData(std::int32_t lba, const std::uint8_t* data, std::size_t byteCount,
                  const base::ManualResetEvent& stop) override;
    int FinishDAO(base::Notifier& notify, std::string& errorText, const base::ManualResetEvent& stop) override;

    WriteRecord record() const;

    // Faults and timing.
    std::string sessionInfoError;             // non-empty: GetSessionInfo fails with it
    std::optional<std::size_t> failWrite;     // this WriteData call (0-based) fails
    // From this WriteData call (0-based) on, each call waits for the stop
    // event: the burn is held inside writing until the test cancels it.
    std::optional<std::size_t> holdWritesFrom;
    std::function<void(std::size_t)> onWrite; // called before each WriteData

private:
    mutable std::mutex mutex_;
    WriteRecord record_;
    std::int32_t nextLba_ = 0;
};

} // namespace burntest
