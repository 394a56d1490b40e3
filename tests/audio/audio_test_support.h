#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/block_sink.h"
#include "support/audio_tools.h"
#include "support/mp3_fixture.h"

// Helpers of the audio tests: hand-made MPEG audio frames, a sink that keeps
// the blocks, and running the Debian tools that make and check real files.
namespace audiotest {

struct FrameSpec {
    int version = 3;      // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 1;        // 1 Layer III, 2 Layer II, 3 Layer I
    int bitrateIndex = 9; // 128 kbit/s for MPEG-1 Layer III
    int rateIndex = 0;
    int padding = 0;
    int mode = 1;         // joint stereo
};

// The header bytes of a frame.
std::string frameHeader(const FrameSpec& spec);
// A whole frame: header, then zeros (a silent Layer III frame).
std::string silentFrame(const FrameSpec& spec);
// A Layer III frame carrying a "Xing" (or "Info") tag after its side information.
std::string xingFrame(const FrameSpec& spec, const char* tag = "Xing");
std::string repeat(const std::string& s, int times);
// Bytes that hold no valid frame header, but false syncs (0xFF 0xFF).
std::string garbage(std::size_t size);
// An ID3v2.3 tag with a title frame, padded to about `size` bytes, whose
// padding holds bytes that look like frame syncs.
std::string id3v2Tag(std::size_t size, const std::string& title);

// Keeps every block; optionally reports "full" to test waiting and cancel.
class CollectingSink final : public audio::BlockSink {
public:
    bool hasRoom() override;
    void append(std::unique_ptr<audio::PcmBlock> block) override { blocks.push_back(std::move(block)); }
    base::ManualResetEvent& stopEvent() override { return stop; }

    // All payloads one after another, as 16-bit values.
    std::vector<std::int16_t> samples() const;
    int count(audio::BlockKind kind) const;

    std::vector<std::unique_ptr<audio::PcmBlock>> blocks;
    base::ManualResetEvent stop;
    std::optional<std::size_t> capacity; // blocks accepted before reporting full
    int roomChecks = 0;
    // Sets the stop event when the sink has answered "full" this many times,
    // so a test cancels a waiting producer without racing it.
    std::optional<int> stopAfterFullAnswers;
    int fullAnswers = 0;
};

using testsupport::haveTool;
using testsupport::mpg123Decode;
using testsupport::readSamples;
using testsupport::run;

} // namespace audiotest
