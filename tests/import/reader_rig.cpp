/*
 * Makes a test reader from files on disk: a cue sheet and a raw image of pattern audio, loaded by
 * a virtual drive as a pressed disc, wrapped by a FaultyReader and reached by a pass-through
 * transport through a SCSI target port. The constructor builds each piece from the one before it:
 * the drive, then the FaultyReader, then the transport. makeTransport gives further transports on
 * that same FaultyReader.
 */
#include "reader_rig.h"

#include <cstdio>
#include <fstream>

#include "support/scsi_target_port.h"

namespace importtest {

namespace {

// Minutes, seconds and frames at 75 frames a second: block 700 gives 0, 9 and 25, so "00:09:25".
std::string msfText(std::uint32_t lba)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", lba / 4500, lba / 75 % 60, lba % 75);
    return text;
}

} // namespace

std::uint8_t patternByte(std::uint32_t lba, std::size_t byte)
{
    return static_cast<std::uint8_t>(lba * 7 + byte * 13 + (byte >> 8) + (lba >> 8));
}

std::vector<std::uint8_t> patternBlocks(std::uint32_t first, std::uint32_t count)
{
    std::vector<std::uint8_t> out(std::size_t{count} * kBlockBytes);
    for (std::uint32_t b = 0; b < count; ++b)
        for (std::size_t i = 0; i < kBlockBytes; ++i)
            out[b * kBlockBytes + i] = patternByte(first + b, i);
    return out;
}

std::filesystem::path writePatternDisc(const std::filesystem::path& dir, const std::vector<std::uint32_t>& starts,
                                       std::uint32_t leadOut, const std::string& name)
{
    std::ofstream cue(dir / (name + ".cue"), std::ios::binary);
    cue << "FILE \"" << name << ".bin\" BINARY\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        char track[64];
        std::snprintf(track, sizeof track, "  TRACK %02zu AUDIO\n    INDEX 01 %s\n", i + 1, msfText(starts[i]).c_str());
        cue << track;
    }
    // The image holds blocks 0 to leadOut − 1 from its start, so image offset and block address
    // agree.
    const std::vector<std::uint8_t> audio = patternBlocks(0, leadOut);
    std::ofstream bin(dir / (name + ".bin"), std::ios::binary);
    bin.write(reinterpret_cast<const char*>(audio.data()), static_cast<std::streamsize>(audio.size()));
    return dir / (name + ".cue");
}

ReaderRig::ReaderRig(const std::filesystem::path& dir, const std::vector<std::uint32_t>& starts, std::uint32_t leadOut,
                     vdrive::DriveEnvironment environment, int spinUpMs,
                     const std::function<void(vdrive::VirtualDriveConfig&)>& adjust)
{
    vdrive::VirtualDriveConfig config;
    config.name = "Import Reader";
    config.writer = false;
    config.imageFolder = dir / "images";
    config.persistState = false;
    config.medium.kind = vdrive::MediumKind::PressedDisc;
    config.medium.image = writePatternDisc(dir, starts, leadOut);
    config.spinUpMs = spinUpMs;
    // adjust runs after the defaults, so it can change any of them, even the image.
    if (adjust)
        adjust(config);
    drive_ = std::make_unique<vdrive::VirtualDrive>(config, std::move(environment));
    faults_ = std::make_unique<testsupport::FaultyReader>(*drive_);
    transport_ = makeTransport();
}

std::unique_ptr<device::PassThroughTransport> ReaderRig::makeTransport() const
{
    auto port = std::make_unique<testsupport::ScsiTargetPort>();
    // Each call makes its own port, but every port serves the one FaultyReader.
    port->addDrive("/dev/sr0", *faults_);
    auto transport = std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    transport->Init(0, 0);
    transport->OpenDevice(); // as the import's first READ TOC does
    return transport;
}

} // namespace importtest
