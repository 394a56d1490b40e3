#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mmc_host.h"
#include "support/temp_dir.h"
#include "vdrive/virtual_drive.h"

namespace mmctest {

// A drive with a blank CD-R whose images go to a fresh folder.
struct DriveFixture {
    testsupport::TempDir dir;
    vdrive::VirtualDriveConfig config;
    vdrive::DriveEnvironment environment;
    std::unique_ptr<vdrive::VirtualDrive> drive;
    std::unique_ptr<Host> host;

    DriveFixture()
    {
        config.name = "Test Recorder";
        config.imageFolder = dir.path();
        config.namePattern = "disc-{n}";
    }
    // A new drive, and a host that has met its power-on UNIT ATTENTION as
    // every host does first.
    void start()
    {
        host.reset();
        drive = std::make_unique<vdrive::VirtualDrive>(config, environment);
        host = std::make_unique<Host>(*drive);
        host->testUnitReady();
    }
    std::filesystem::path file(const std::string& name) const { return dir.path() / name; }
};

// Writes the pause and the audio of a session-at-once layout from LBA -150 up
// to leadOut in groups of at most 25 blocks; the first refusal is returned.
inline Answer writeAudio(Host& host, int from, int leadOut)
{
    Answer last;
    for (int lba = from; lba < leadOut;) {
        int n = std::min(lba < 0 ? 10 : 25, leadOut - lba);
        last = host.write(lba, n, audioFor(lba, n));
        if (!last.good())
            return last;
        lba += n;
    }
    return last;
}

// Writes the CD-TEXT lead-in from `from` up to `to` (LBA -151 at the most),
// repeating the blocks from the first.
inline Answer writeLeadIn(Host& host, int from, const std::vector<Bytes>& blocks, int to = -150)
{
    Answer last;
    std::size_t next = 0;
    for (int lba = from; lba < to;) {
        int n = std::min(266, to - lba);
        Bytes data;
        for (int k = 0; k < n; ++k) {
            const Bytes& b = blocks[next++ % blocks.size()];
            data.insert(data.end(), b.begin(), b.end());
        }
        last = host.write(lba, n, data);
        if (!last.good())
            return last;
        lba += n;
    }
    return last;
}

} // namespace mmctest
