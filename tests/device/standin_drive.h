#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/scsi_exchange.h"

namespace devicetest {

// A small CD device for transport tests: answers INQUIRY, MODE SENSE(10) of
// the capabilities page, READ TOC, the audio reads, START STOP UNIT and TEST
// UNIT READY, and refuses everything else with ILLEGAL REQUEST. Every CDB it
// receives is kept.
class StandInDrive final : public base::ScsiTarget {
public:
    StandInDrive(std::string vendor, std::string product, std::string revision, bool writer);

    base::ScsiResult execute(std::span<const std::uint8_t> cdb, base::DataDirection direction,
                               std::span<std::uint8_t> buffer) override;

    std::vector<std::vector<std::uint8_t>> cdbs;
    bool trayOpen = false;
    // Answers of the next commands: CHECK CONDITION with this many sense bytes (0 = none queued).
    std::vector<std::size_t> checkConditions;
    // The byte every audio block is filled with.
    std::uint8_t audioByte = 0x5A;

private:
    std::array<std::uint8_t, 96> inquiry_{};
    bool writer_;
};

// Fixed-format sense: key, ASC, ASCQ, additional length 10.
std::array<std::uint8_t, 18> senseBytes(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq);

} // namespace devicetest
