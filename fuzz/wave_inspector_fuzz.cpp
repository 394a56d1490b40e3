// The WAVE inspector, the WAVE producer and the peak scan on arbitrary files.
#include <cstdint>

#include "audio/peak_scan.h"
#include "audio/producers.h"
#include "audio/wave_file.h"
#include "base/notifier.h"
#include "common/memory_file.h"

namespace {

class NullSink final : public audio::BlockSink {
public:
    bool hasRoom() override { return blocks < 64; }
    void append(std::unique_ptr<audio::PcmBlock>) override { ++blocks; }
    base::ManualResetEvent& stopEvent() override { return stop; }
    int blocks = 0;
    base::ManualResetEvent stop;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);
    const base::TextLookup texts;
    const auto inspection = audio::inspectWaveFile(file.path(), texts);
    if (!inspection.ok())
        return 0;
    base::NullNotifier notifier;
    NullSink sink;
    audio::ProducerOptions options;
    options.gain = {true, 1.7};
    options.roomPoll = std::chrono::milliseconds(0);
    if (inspection.info.layout.dataBytes < 64u * 1024 * 1024)
        audio::produceWaveTrack(file.path(), sink, {notifier, texts}, options);
    base::ManualResetEvent stop;
    std::uint64_t done = 0;
    audio::PeakScanJob job{notifier, texts, stop, done, 1, {}, 4096};
    audio::scanWavePeak(file.path(), job);
    return 0;
}
