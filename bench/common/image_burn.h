#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "common/stopwatch.h"
#include "device/driver_choice.h"
#include "device/pass_through_transport.h"
#include "driver/driver_factory.h"
#include "layout/track_list_model.h"
#include "support/scsi_target_port.h"
#include "vdrive/virtual_drive.h"

namespace bench {

// The virtual image recorder at emulated speed 0, writing its images into a
// folder, reached through a transport and a driver as the program reaches a
// recorder.
class ImageRecorder {
public:
    explicit ImageRecorder(const std::filesystem::path& images)
        : drive_(config(images)), transport_(device::TransportSettings{}, port(drive_)),
          driver_(driver::makeDriver(device::DriverChoice{}, texts_))
    {
        transport_.Init(0, 1);
        driver_->setTransport(&transport_);
    }

    const base::TextLookup& texts() const { return texts_; }

    // Burns the rows as one disc (a real write, speed and underrun
    // protection as fast as the drive goes, no normalising); the prompter
    // answers the questions. The wall seconds from the action to the end, or
    // -1 (said why) when it did not burn.
    double burn(layout::TrackListModel& tracks, base::Prompter& prompter)
    {
        burn::BurnSettings settings;
        settings.burnProof = false;
        settings.burnSpeed = 5; // the maximum: the drive's emulated speed decides
        settings.normalize.normalize = false;
        burn::BurnNowContext context{tracks,  driver_.get(), &transport_, "Bench", "Sonatrix",
                                     settings, texts_,        prompter,    {}};
        auto prepared = burn::burnNow(context);
        if (!prepared) {
            std::printf("burn not started\n");
            return -1;
        }
        base::MessageQueue messages;
        burn::Ejector ejector;
        burn::BurnSession session(std::move(*prepared), {texts_, prompter, messages, nullptr, ejector});
        const auto start = Clock::now();
        session.pressAction();
        while (!session.ended())
            messages.dispatch([&](const base::Message& m) { session.handle(m); }, std::chrono::milliseconds(50));
        const double seconds = secondsSince(start);
        session.waitForWorkers();
        if (session.state() != burn::BurnState::Succeeded) {
            std::printf("burn FAILED: %s\n", session.view().errorText.c_str());
            return -1;
        }
        return seconds;
    }

private:
    static vdrive::VirtualDriveConfig config(const std::filesystem::path& images)
    {
        vdrive::VirtualDriveConfig config;
        config.name = "bench";
        config.imageFolder = images;
        config.persistState = false;
        config.imageRecorder = true;
        config.speed = 0;
        return config;
    }
    static std::unique_ptr<testsupport::ScsiTargetPort> port(vdrive::VirtualDrive& drive)
    {
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/vsr0", drive);
        return port;
    }

    base::TextLookup texts_;
    vdrive::VirtualDrive drive_;
    device::PassThroughTransport transport_;
    std::unique_ptr<driver::CDRDriver> driver_;
};

} // namespace bench
