#include "app/options_flow.h"

#include <any>
#include <memory>

#include "base/prompter.h"
#include "burn/burn_session.h"
#include "driver/cdr_driver.h"
#include "device/import_drive.h"
#include "device/transport_factory.h"
#include "app/closing.h"

namespace app {

OptionsFlow::OptionsFlow(Settings& settings, const AppPaths& paths, RecorderSession& recorder,
                         const base::TextLookup& texts, base::Notifier& workerMessages)
    : settings_(settings), paths_(paths), recorder_(recorder), texts_(texts), messages_(workerMessages),
      workers_(workerMessages, stop_)
{
}

OptionsFlow::~OptionsFlow()
{
    workers_.joinAll();
}

bool OptionsFlow::startProbe()
{
    if (probing_)
        return false;
    probing_ = true;
    lists_ = {};
    lists_.recorders = recorder_.setup().recorderList();
    lists_.speeds = burn::speedList(recorder_.driver() ? recorder_.driver()->name() : std::string(), texts_);
    device::TransportSettings transport = transportSettingsFor(settings_, paths_);
    const int useAspiManager = settings_.useAspiManager;
    const int reader = settings_.cdReader;
    const base::TextLookup& texts = texts_;
    base::Notifier& messages = messages_;
    workers_.start([transport = std::move(transport), useAspiManager, reader, &texts, &messages] {
        // Listing the readers shows no message: the sheet lists what it found.
        base::ScriptedPrompter quiet({}, base::Answer::Ok);
        device::ImportDrive drive = device::setUpImportDrive(device::transportMaker(transport, quiet, texts),
                                                             useAspiManager, reader, quiet, texts);
        base::Message done;
        done.id = kMsgReaderProbeDone;
        done.payload = std::move(drive.deviceList);
        drive.transport.reset(); // closed here, not on the window's thread
        messages.post(std::move(done));
    });
    return true;
}

bool OptionsFlow::handle(const base::Message& message)
{
    if (workers_.handleEnded(message))
        return true;
    if (message.id != kMsgReaderProbeDone)
        return false;
    lists_.readers = std::any_cast<const std::vector<std::string>&>(message.payload);
    probing_ = false;
    return true;
}

OptionsFlow::Outcome OptionsFlow::apply(Settings& chosen, const Settings& opened)
{
    Outcome outcome;
    const device::ApplyOutcome applied = recorder_.applyOptions(chosen, opened);
    if (applied == device::ApplyOutcome::KeepPageOpen) {
        outcome.closeSheet = false;
        return outcome;
    }
    settings_ = chosen;
    // A new access method that found no recorder stops the apply: the values
    // stay chosen and are saved when the window closes.
    if (applied == device::ApplyOutcome::Applied)
        outcome.saveError = saveSettingsReportingFailure(settings_, paths_, texts_);
    return outcome;
}

} // namespace app
