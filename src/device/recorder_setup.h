#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/prompter.h"
#include "base/text_lookup.h"
#include "device/driver_choice.h"
#include "device/scsi_transport.h"
#include "device/transport_factory.h"

namespace device {

// The settings the recorder set-up reads; it corrects "recorder" and
// "driver" in place when they are out of range.
struct RecorderSettings {
    int recorder = 0;       // "recorder": index in the writer table
    int driver = 0;         // "driver": 0 Auto Detect, 1 SCSI-3 MMC, 2 SCSI-3 MMC(Raw Mode)
    int useAspiManager = 0; // "UseASPIManager"
};

// Where the recorder driver lives (a higher layer makes it). The set-up asks
// for a driver for a choice and hands over the transport; it drops the driver
// before it drops the transport the driver uses.
class DriverHost {
public:
    virtual ~DriverHost() = default;
    // False when the driver cannot be made.
    virtual bool makeDriver(const DriverChoice& choice, ScsiTransport& transport) = 0;
    virtual void destroyDriver() = 0;
};

// A host that only records the choice (the command line's "devices").
class ChoiceOnlyDriverHost final : public DriverHost {
public:
    bool makeDriver(const DriverChoice&, ScsiTransport&) override { return true; }
    void destroyDriver() override {}
};

enum class ApplyOutcome {
    KeepPageOpen, // recorder or driver changed while the eject after a burn runs (message 165)
    SetUpFailed,  // the new access method found no recorder: nothing more applied
    Applied,      // the caller saves the settings now
};

// The main window's recorder: which transport, which writer, which driver,
// what the status bar and the options show, and device.txt. The services
// (driver host, prompter, texts) must outlive the set-up: it drops the driver
// through the host when it goes.
class RecorderSetup {
public:
    struct Services {
        TransportMaker makeTransport;
        DriverHost& driverHost;
        base::Prompter& prompter;
        const base::TextLookup& texts;
        std::filesystem::path deviceDescriptionFile; // device.txt
    };

    explicit RecorderSetup(Services services);
    ~RecorderSetup();
    RecorderSetup(const RecorderSetup&) = delete;
    RecorderSetup& operator=(const RecorderSetup&) = delete;

    // The device set-up: a new transport, the writer, the driver, the status
    // text, the recorder list and device.txt. Returns 1 when a driver exists
    // afterwards, 0 otherwise.
    int setUp(RecorderSettings& settings);

    // The options sheet's OK: settings holds the chosen values, opened the
    // values the pages were opened with.
    ApplyOutcome applyOptions(RecorderSettings& settings, const RecorderSettings& opened, bool ejectPending);

    ScsiTransport* transport() const { return transport_.get(); }
    bool hasDriver() const { return choice_.has_value(); }
    const std::optional<DriverChoice>& driverChoice() const { return choice_; }
    // One text per writer: vendor, product and "(h:t:l)" joined.
    const std::vector<std::string>& recorderList() const { return recorderList_; }
    // Message 176 with the selected writer, or message 177, in the current
    // language; empty before the first set-up.
    std::string statusText() const;

private:
    void dropTransportAndDriver();
    bool makeDriver(RecorderSettings& settings);
    bool writeDescription(const RecorderSettings& settings);
    void showInformation(int messageId);

    Services services_;
    std::unique_ptr<ScsiTransport> transport_;
    std::optional<DriverChoice> choice_;
    std::vector<std::string> recorderList_;
    enum class Status { Unknown, NoWriter, Writer };
    Status status_ = Status::Unknown;
};

} // namespace device
