#pragma once
#include <chrono>
#include <memory>

#include "audio/pcm_block.h"
#include "base/manual_reset_event.h"

namespace audio {

// Where a producer delivers its blocks. The burn pipeline supplies its bounded
// block queue (PcmBlockQueue), the player its own buffer, the command line a
// WAVE writer. A producer never reaches past this interface.
//
// Protocol, per block: the producer checks stopEvent(); while hasRoom() is
// false it waits (polling, see waitForRoom) and checks the stop event again;
// then it builds the block and append()s it. The sink takes ownership.
// On a fatal error the producer sets stopEvent() itself, so that every other
// thread of the operation stops too.
class BlockSink {
public:
    virtual ~BlockSink() = default;
    // True when one more block may be appended now (the burn queue: fewer than
    // 100 blocks queued). Called without any lock held by the producer.
    virtual bool hasRoom() = 0;
    // Takes the block over. Never blocks for long.
    virtual void append(std::unique_ptr<PcmBlock> block) = 0;
    // The operation's manual-reset stop event: set means stop.
    virtual base::ManualResetEvent& stopEvent() = 0;
};

// The producers' wait intervals while the sink is full.
inline constexpr std::chrono::milliseconds kWaveRoomPoll{100};
inline constexpr std::chrono::milliseconds kMp3RoomPoll{1000};

// Checks the stop event, then waits until the sink has room, checking the
// stop event between looks (a set event ends the wait at once). Returns false
// when the stop event is set.
bool waitForRoom(BlockSink& sink, std::chrono::milliseconds poll);

} // namespace audio
