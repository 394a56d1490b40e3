#include "audio/block_sink.h"

namespace audio {

bool waitForRoom(BlockSink& sink, std::chrono::milliseconds poll)
{
    base::ManualResetEvent& stop = sink.stopEvent();
    for (;;) {
        if (stop.isSet())
            return false;
        if (sink.hasRoom())
            return true;
        if (stop.wait(poll))
            return false;
    }
}

} // namespace audio
