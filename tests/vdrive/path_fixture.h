#pragma once
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "aspi_target.h"
#include "mmc_host.h"
#include "support/temp_dir.h"
#include "vdrive/drive_config.h"
#include "vdrive/virtual_drive.h"

namespace mmctest {

// Time that passes only when a test says so or the drive waits.
class ManualClock final : public vdrive::DriveClock {
public:
    TimePoint now() const override { return now_; }
    void sleepFor(Duration interval) override
    {
        now_ += interval;
        slept_ += interval;
    }
    void advance(Duration interval) { now_ += interval; }
    Duration slept() const { return slept_; }

private:
    TimePoint now_{};
    Duration slept_{};
};

// The two ways a host reaches a virtual drive: its own C++ API, or
// Sonatrix's ASPI manager library with a vdrive.ini.
enum class Path { Api, Aspi };

inline void PrintTo(Path path, std::ostream* os)
{
    *os << (path == Path::Api ? "Api" : "Aspi");
}

// One drive [Drive] configured by vdrive.ini text (image folder and name
// pattern added), reached by the path, with a host that has met its
// power-on UNIT ATTENTION.
struct PathDrive {
    PathDrive(Path path, const std::string& keys, vdrive::DriveEnvironment environment = {})
    {
        testsupport::writeFile(dir / "vdrive.ini", "[Drive]\nname_pattern = disc-{n}\nimage_folder = " + dir.path().string()
                                                       + "\n" + keys);
        if (path == Path::Aspi) {
            target = std::make_unique<AspiTarget>(dir / "vdrive.ini");
        } else {
            auto load = vdrive::loadDriveConfigs(dir / "vdrive.ini");
            EXPECT_FALSE(load.error);
            target = std::make_unique<vdrive::VirtualDrive>(load.drives.at(0), std::move(environment));
        }
        host = std::make_unique<Host>(*target);
        EXPECT_EQ(host->testUnitReady().sense(), "06/29/00");
    }
    std::filesystem::path file(const std::string& name) const { return dir / name; }
    std::string report(int n = 1) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "disc-%03d.report", n);
        return testsupport::readFile(file(name));
    }

    testsupport::TempDir dir;
    std::unique_ptr<base::ScsiTarget> target;
    std::unique_ptr<Host> host;
};

class ThroughBothPaths : public testing::TestWithParam<Path> {};

// Session-at-once up to the cue sheet for tracks of these lengths.
inline Answer startSessionAtOnce(Host& host, const std::vector<int>& trackFrames, bool cdText = false)
{
    Answer mode = host.selectWriteMode(2, 0);
    if (!mode.good())
        return mode;
    return host.sendCueSheet(simpleCueSheet(trackFrames, cdText));
}

} // namespace mmctest
