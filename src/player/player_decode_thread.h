#pragma once
#include <cstdint>
#include <string>

#include "audio/block_sink.h"
#include "audio/file_type.h"
#include "audio/mp3_stream_reader.h"
#include "base/notifier.h"
#include "base/text_lookup.h"

namespace player {

// What one playback's producer is given.
struct PlayerRequest {
    base::Notifier* log = nullptr;    // the log window, where a failure is noted (none: nowhere)
    audio::BlockSink* queue = nullptr; // the player's block queue, with the stop event
    std::uint64_t startPosition = 0;  // CD-audio bytes
    std::string path;
    audio::FileType fileType = audio::FileType::None; // as the track's inspection found it
    long mp3Watchdog = audio::Mp3StreamReader::kDefaultWatchdog;
};

// Runs the producer of the request's file type into the queue: the burn's
// producers, each with a reader of its own, without normalisation, from the
// request's start position. False when the track was not delivered to its
// end (failure, stop, or a type no producer plays).
bool producePlayback(const PlayerRequest& request, const base::TextLookup& texts);

// The producer thread of one playback: turns the request's file into
// one-second 44,100 Hz stereo blocks in the queue, the last one of kind
// BLOCK_TRACK_END. It waits while 100 blocks are queued and ends early when
// the stop event is set or the file fails; a failure's text goes to the log
// as an error line, nothing else is shown.
void PlayerDecodeThread(const PlayerRequest& request, const base::TextLookup& texts);

} // namespace player
