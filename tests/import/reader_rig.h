#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "device/pass_through_transport.h"
#include "support/faulty_reader.h"
#include "vdrive/virtual_drive.h"

// The virtual drive as an import reader for tests: a pressed disc of pattern
// audio, reached through the pass-through transport, with a small stand-in
// between them that spoils READ CD answers on request.
namespace importtest {

inline constexpr std::size_t kBlockBytes = 2352;

// The byte at offset `byte` of block `lba` of the pattern disc: distinct per
// block and position, so misplaced or lost blocks show.
std::uint8_t patternByte(std::uint32_t lba, std::size_t byte);
// Blocks [first, first + count) of the pattern.
std::vector<std::uint8_t> patternBlocks(std::uint32_t first, std::uint32_t count);

// Writes <dir>/<name>.cue and .bin: audio tracks starting at the block
// addresses, the lead-out at leadOut, every block holding the pattern.
std::filesystem::path writePatternDisc(const std::filesystem::path& dir, const std::vector<std::uint32_t>& starts,
                                       std::uint32_t leadOut, const std::string& name = "disc");

// A pressed disc in a virtual drive, seen through a FaultyReader and the
// pass-through transport (device 0 of the transport's table).
class ReaderRig {
public:
    // spinUpMs: the drive answers NOT READY that long after its first command, on the environment's clock;
    // adjust sets the drive's real-drive behaviours (read offset, cache, faults).
    ReaderRig(const std::filesystem::path& dir, const std::vector<std::uint32_t>& starts, std::uint32_t leadOut,
              vdrive::DriveEnvironment environment = {}, int spinUpMs = 0,
              const std::function<void(vdrive::VirtualDriveConfig&)>& adjust = {});

    vdrive::VirtualDrive& drive() { return *drive_; }
    testsupport::FaultyReader& faults() { return *faults_; }
    device::PassThroughTransport& transport() { return *transport_; }
    // A second transport on the same drive, as the import dialog makes its own.
    std::unique_ptr<device::PassThroughTransport> makeTransport() const;

private:
    std::unique_ptr<vdrive::VirtualDrive> drive_;
    std::unique_ptr<testsupport::FaultyReader> faults_;
    std::unique_ptr<device::PassThroughTransport> transport_;
};

} // namespace importtest
