#include "player/player_decode_thread.h"

#include "audio/audio_messages.h"
#include "audio/producers.h"

namespace player {

namespace {

// The producers report a failure to a burn dialog (message 1227). The player
// shows no messages: each failure becomes one error line in the log.
class FailuresToLog final : public base::Notifier {
public:
    explicit FailuresToLog(base::Notifier* log) : log_(log) {}

    void post(base::Message message) override
    {
        if (log_ && message.id == audio::kMsgBurnFailed)
            base::postLog(*log_, std::move(message.text), base::LogKind::Error);
    }
    void send(base::Message message) override { post(std::move(message)); }

private:
    base::Notifier* log_;
};

} // namespace

bool producePlayback(const PlayerRequest& request, const base::TextLookup& texts)
{
    FailuresToLog reports(request.log);
    audio::ProducerOptions options;
    options.mp3Watchdog = request.mp3Watchdog;
    options.startPosition = request.startPosition;
    return audio::produceTrack(request.fileType, request.path, *request.queue, {reports, texts}, options);
}

void PlayerDecodeThread(const PlayerRequest& request, const base::TextLookup& texts)
{
    producePlayback(request, texts);
}

} // namespace player
