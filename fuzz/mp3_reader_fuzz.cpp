// The MP3 reader's first-frame search and frame walk, the inspector and the
// producer (decoding through libmpg123) on arbitrary files.
#include <unistd.h>

#include <cstdint>

#include "audio/mp3_info.h"
#include "audio/mp3_stream_reader.h"
#include "audio/producers.h"
#include "base/notifier.h"
#include "common/memory_file.h"

namespace {

class NullSink final : public audio::BlockSink {
public:
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<audio::PcmBlock>) override {}
    base::ManualResetEvent& stopEvent() override { return stop; }
    base::ManualResetEvent stop;
};

constexpr long kWatchdog = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);

    audio::Mp3StreamReader reader;
    if (reader.adopt(::dup(file.fd()), 0) == audio::Mp3StreamReader::OpenStatus::Ok) {
        for (auto next = reader.nextFrame(kWatchdog); next.status == audio::Mp3StreamReader::FrameStatus::Frame;
             next = reader.nextFrame(kWatchdog)) {
            if (next.header.frameLength <= 0 || static_cast<std::size_t>(next.header.frameLength) > reader.available())
                __builtin_trap();
            reader.advance(static_cast<std::size_t>(next.header.frameLength));
        }
    }

    const base::TextLookup texts;
    const auto info = audio::GetMp3Info(file.path(), texts, {kWatchdog});
    if (info.ok() && info.info.byteLength % 176400 != 0)
        __builtin_trap();

    base::NullNotifier notifier;
    NullSink sink;
    audio::ProducerOptions options;
    options.mp3Watchdog = kWatchdog;
    options.gain = {true, 0.8};
    audio::produceMp3Track(file.path(), sink, {notifier, texts}, options);
    return 0;
}
