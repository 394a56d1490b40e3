#pragma once
#include <cstdint>
#include <memory>

#include "audio/block_sink.h"
#include "base/manual_reset_event.h"

namespace bench {

// Takes every block a producer makes at once and counts its bytes: the
// producer's own speed, with nothing behind it.
class NullSink final : public audio::BlockSink {
public:
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<audio::PcmBlock> block) override { bytes += block->payloadLength; }
    base::ManualResetEvent& stopEvent() override { return stop; }
    std::uint64_t bytes = 0;
    base::ManualResetEvent stop;
};

} // namespace bench
