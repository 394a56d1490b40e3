#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "burn/verify_compare.h"
#include "driver/sense_data.h"

namespace device {
class ScsiTransport;
}

namespace burn {

// Reads the audio of a written disc back through the recorder with READ CD
// (whatever reader type the settings name for imports) and hands it out as
// runs of samples at disc sample positions (block L's first sample is at
// L × 588). Only blocks 0 up to the lead-out are readable; a run is cut to
// them. Positions asked for go forward: what lies before a run's start is
// forgotten, so a whole disc passes through a few seconds of memory.
class DiscSampleReader {
public:
    DiscSampleReader(device::ScsiTransport& transport, std::int32_t leadOutLba);
    // Gives the transport its reader type back.
    ~DiscSampleReader();
    DiscSampleReader(const DiscSampleReader&) = delete;
    DiscSampleReader& operator=(const DiscSampleReader&) = delete;

    // The samples [from, to) that the disc has readable, read as needed.
    // Nothing when a read failed: failedLba() and sense() tell which and why.
    std::optional<SampleRun> samples(std::int64_t from, std::int64_t to);

    std::int64_t endSample() const;
    std::int32_t failedLba() const { return failedLba_; }
    const driver::SenseData& sense() const { return sense_; }

private:
    void forgetBefore(std::int32_t lba);
    bool readUpTo(std::int32_t endLba);
    std::int32_t bufferEnd() const;

    device::ScsiTransport& transport_;
    std::int32_t leadOut_;
    int savedReaderType_;
    std::int32_t bufferFirst_ = 0;       // first block held
    std::vector<std::int16_t> buffer_;   // the blocks held, interleaved samples
    std::int32_t failedLba_ = -1;
    driver::SenseData sense_;
};

} // namespace burn
