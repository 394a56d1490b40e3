/*
 * Implements a block sink that keeps every byte a producer appends, in arrival order, in the
 * public audio vector for a test to inspect afterwards.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/block_sink.h"
#include "audio/pcm_block.h"
#include "base/manual_reset_event.h"

namespace drivere2e {

// Collects a producer's blocks as the CD audio byte stream.
class ByteCollectingSink final : public audio::BlockSink {
public:
    // Never reports back-pressure, so a producer is never made to wait before appending.
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<audio::PcmBlock> block) override
    {
        const auto bytes = block->bytes();
        audio.insert(audio.end(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size());
    }
    base::ManualResetEvent& stopEvent() override { return stop_; }
    std::vector<std::uint8_t> audio;

private:
    base::ManualResetEvent stop_;
};

} // namespace drivere2e
