#include "device/recorder_setup.h"

#include <utility>

#include "device/device_description.h"
#include "device/device_messages.h"

namespace device {

RecorderSetup::RecorderSetup(Services services) : services_(std::move(services))
{
}

RecorderSetup::~RecorderSetup()
{
    dropTransportAndDriver();
}

void RecorderSetup::showInformation(int messageId)
{
    services_.prompter.ask(services_.texts.text(messageId), "Sonatrix", base::Buttons::Ok, base::Icon::Information);
}

void RecorderSetup::dropTransportAndDriver()
{
    if (choice_)
        services_.driverHost.destroyDriver();
    choice_.reset();
    transport_.reset();
}

int RecorderSetup::setUp(RecorderSettings& settings)
{
    dropTransportAndDriver();
    recorderList_.clear();
    status_ = Status::Unknown;
    transport_ = services_.makeTransport ? services_.makeTransport(settings.useAspiManager) : nullptr;
    if (!transport_) {
        showInformation(kTextTransportCreation);
        return 0;
    }
    if (settings.recorder < 0)
        settings.recorder = 0;
    if (!transport_->Init(settings.recorder, 1)) {
        status_ = Status::NoWriter;
        return 0;
    }
    if (settings.recorder >= static_cast<int>(transport_->writers().size()))
        settings.recorder = 0;
    for (const auto& writer : transport_->writers())
        recorderList_.push_back(deviceListText(writer));
    if (!makeDriver(settings))
        return 0;
    status_ = Status::Writer;
    writeDescription(settings);
    return 1;
}

bool RecorderSetup::makeDriver(RecorderSettings& settings)
{
    settings.driver = normalizedDriverSetting(settings.driver);
    const DeviceEntry* writer = transport_ ? transport_->currentEntry() : nullptr;
    if (!writer)
        return false;
    DriverChoice choice = chooseDriver(settings.driver, writer->product);
    if (!services_.driverHost.makeDriver(choice, *transport_)) {
        showInformation(kTextDriverCreationError);
        return false;
    }
    choice_ = choice;
    return true;
}

std::string RecorderSetup::statusText() const
{
    const DeviceEntry* writer = transport_ ? transport_->currentEntry() : nullptr;
    switch (status_) {
    case Status::Writer:
        if (writer)
            return services_.texts.format(kTextDeviceStatus, writer->vendor.c_str(), writer->product.c_str());
        return {};
    case Status::NoWriter:
        return services_.texts.text(kTextNoCdWriterStatus);
    case Status::Unknown:
        break;
    }
    return {};
}

bool RecorderSetup::writeDescription(const RecorderSettings& settings)
{
    DeviceDescription description;
    if (transport_)
        description.writers = transport_->writers();
    description.recorder = settings.recorder;
    description.driver = settings.driver;
    description.versionLine = services_.texts.text(kTextVersionLine);
    return writeDeviceDescription(services_.deviceDescriptionFile, description);
}

ApplyOutcome RecorderSetup::applyOptions(RecorderSettings& settings, const RecorderSettings& opened, bool ejectPending)
{
    bool recorderChanged = settings.recorder != opened.recorder;
    bool driverChanged = settings.driver != opened.driver;
    if ((recorderChanged || driverChanged) && ejectPending) {
        showInformation(kTextDeviceBusy);
        return ApplyOutcome::KeepPageOpen;
    }
    if (settings.useAspiManager != opened.useAspiManager) {
        if (!setUp(settings))
            return ApplyOutcome::SetUpFailed;
        if (!choice_)
            makeDriver(settings);
    }
    if (recorderChanged && transport_ && transport_->SelectDevice(settings.recorder))
        status_ = Status::Writer;
    if (recorderChanged || driverChanged) {
        if (choice_)
            services_.driverHost.destroyDriver();
        choice_.reset();
        makeDriver(settings);
    }
    writeDescription(settings);
    return ApplyOutcome::Applied;
}

} // namespace device
