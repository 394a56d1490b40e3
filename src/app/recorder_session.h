#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/settings.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/ejector.h"
#include "device/recorder_setup.h"
#include "device/transport_settings.h"
#include "driver/recorder_driver_host.h"

// The recorder as the application holds it: one transport, at most one
// recorder driver, the status text and the eject after a burn. The main
// window and the command line's device commands set the recorder up through
// this one class, so both pick the same transport, writer and driver.
namespace app {

// The transport settings from the application's settings: "CDRomType",
// "RetryTimes", the ASPI manager named by "Misc" / "ASPIManagerPath" (empty:
// the bundled one) and the virtual drives of vdrive.ini in the writable
// directory.
device::TransportSettings transportSettingsFor(const Settings& settings, const AppPaths& paths);

class RecorderSession {
public:
    // The prompter shows the set-up's messages (143, 144, the ASPI
    // manager's); prompter and texts must outlive the session.
    RecorderSession(const AppPaths& paths, const Settings& settings, base::Prompter& prompter,
                    const base::TextLookup& texts);
    // Ends a pending eject (quit event) before the driver goes.
    ~RecorderSession();
    RecorderSession(const RecorderSession&) = delete;
    RecorderSession& operator=(const RecorderSession&) = delete;

    // The device set-up: a new transport, the writer, the driver, the status
    // text and device.txt. "recorder" and "driver" are corrected in place
    // when out of range. Returns 1 when a recorder driver exists afterwards.
    int setUp(Settings& settings);

    // The options sheet's OK for the recorder: chosen holds the sheet's
    // values, opened the values it was opened with. Rebuilds the driver only
    // when the recorder or the driver choice changed (a new transport when
    // "UseASPIManager" changed); refuses a change of recorder or driver with
    // message 165 while the tray is still being ejected after a burn.
    // "recorder" and "driver" are corrected in chosen when out of range.
    device::ApplyOutcome applyOptions(Settings& chosen, const Settings& opened);

    device::RecorderSetup& setup() { return *setup_; }
    device::ScsiTransport* transport() const { return setup_->transport(); }
    // Null while no recorder driver exists.
    driver::CDRDriver* driver() const { return host_.driver(); }
    // Message 176 with the selected writer, or message 177.
    std::string statusText() const { return setup_->statusText(); }
    // "Eject CD" and "Close CD-ROM" are enabled only with transport and driver.
    bool trayCommandsEnabled() const;

    // Where the drivers post their sense lines (message 1629).
    void setLogWindow(base::Notifier* log) { host_.setLogWindow(log); }

    // The eject after a failed or cancelled write; it outlives each burn.
    burn::Ejector& ejector() { return *ejector_; }
    bool ejectPending() const { return !ejector_->finished(); }

    // A command that uses the recorder while the tray is still being ejected
    // after a burn would share the driver with the eject thread: it shows
    // message 3700 instead. True when the recorder is free.
    bool recorderFree(base::Prompter& prompter);

    // Closing the program: while the tray is still being ejected asks
    // message 161 (Yes/No); Yes sets the quit event and waits up to
    // `wait` for the eject to end, calling waiting(true) before and
    // waiting(false) after (a window shows the busy cursor meanwhile). True
    // when the program may close.
    bool confirmExit(base::Prompter& prompter, const std::function<void(bool)>& waiting = {},
                     std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

private:
    const base::TextLookup& texts_;
    // Declared in this order: the set-up drops the driver through the host,
    // and the ejector's thread uses the driver, so the ejector goes first.
    driver::RecorderDriverHost host_;
    std::unique_ptr<device::RecorderSetup> setup_;
    std::unique_ptr<burn::Ejector> ejector_;
};

} // namespace app
