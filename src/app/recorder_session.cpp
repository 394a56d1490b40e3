/*
 * Builds the recorder side of the application from its settings and guards recorder use while a
 * post-burn eject is still running. The constructor turns the settings into a transport maker and
 * hands it, with the driver host, prompter and texts, to one device::RecorderSetup. setUp and
 * applyOptions pass the recorder choice to that setup and copy the corrected values back.
 * recorderFree and confirmExit both check ejectPending: the first refuses the command, and the
 * second may stop the eject by setting its quit event.
 */
#include "app/recorder_session.h"

#include "base/ini_profile.h"
#include "device/transport_factory.h"
#include "driver/tray_commands.h"
#include "app/app_messages.h"

namespace app {

device::TransportSettings transportSettingsFor(const Settings& settings, const AppPaths& paths)
{
    device::TransportSettings t;
    t.cdRomType = settings.cdRomType;
    t.retryTimes = settings.retryTimes;
    // The ASPI library path is read from the settings file's "Misc" section on each call, not
    // taken from Settings.
    t.aspiLibrary = base::IniProfile(paths.settingsFile()).readString("Misc", "ASPIManagerPath");
    t.virtualDriveConfiguration = paths.virtualDriveFile();
    return t;
}

RecorderSession::RecorderSession(const AppPaths& paths, const Settings& settings, base::Prompter& prompter,
                                 const base::TextLookup& texts)
    : texts_(texts), host_(texts), ejector_(std::make_unique<burn::Ejector>())
{
    // The transport maker is built once, from the settings as they are at construction. The setup
    // keeps host_, which is declared before setup_ and is therefore already constructed here.
    setup_ = std::make_unique<device::RecorderSetup>(device::RecorderSetup::Services{
        device::transportMaker(transportSettingsFor(settings, paths), prompter, texts), host_, prompter, texts,
        paths.deviceFile()});
}

RecorderSession::~RecorderSession()
{
    // The ejector's thread is ended first; only then does the setup go, taking the driver with it
    // through the host.
    ejector_.reset();
    setup_.reset();
}

int RecorderSession::setUp(Settings& settings)
{
    // useAspiManager goes in but is not copied back; only recorder and driver can come back
    // corrected, for example an index above the writer table.
    device::RecorderSettings recorder{settings.recorder, settings.driver, settings.useAspiManager};
    const int ok = setup_->setUp(recorder);
    settings.recorder = recorder.recorder;
    settings.driver = recorder.driver;
    return ok;
}

device::ApplyOutcome RecorderSession::applyOptions(Settings& chosen, const Settings& opened)
{
    device::RecorderSettings recorder{chosen.recorder, chosen.driver, chosen.useAspiManager};
    const device::RecorderSettings before{opened.recorder, opened.driver, opened.useAspiManager};
    // ejectPending lets the setup refuse a recorder or driver change while the tray is still being
    // ejected.
    const device::ApplyOutcome outcome = setup_->applyOptions(recorder, before, ejectPending());
    chosen.recorder = recorder.recorder;
    chosen.driver = recorder.driver;
    return outcome;
}

bool RecorderSession::trayCommandsEnabled() const
{
    return driver::trayCommandsEnabled(transport(), driver());
}

bool RecorderSession::recorderFree(base::Prompter& prompter)
{
    if (!ejectPending())
        return true;
    // This is only a notice: the answer is ignored and the command is refused.
    prompter.ask(texts_.text(kTextStillEjecting), "Sonatrix", base::Buttons::Ok, base::Icon::Information);
    return false;
}

bool RecorderSession::confirmExit(base::Prompter& prompter, const std::function<void(bool)>& waiting,
                                  std::chrono::milliseconds wait)
{
    if (!ejectPending())
        return true;
    if (prompter.ask(texts_.text(kTextStillBusy), "Sonatrix", base::Buttons::YesNo, base::Icon::Question)
        != base::Answer::Yes)
        return false;
    // The callbacks are optional. An empty std::function skips both calls, but quit still waits.
    if (waiting)
        waiting(true);
    ejector_->quit(wait);
    if (waiting)
        waiting(false);
    return true;
}

} // namespace app
