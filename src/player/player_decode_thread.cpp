#include "player/player_decode_thread.h"

#include <algorithm>
#include <cctype>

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

layout::FileType playbackTypeOf(std::string_view path)
{
    if (path.size() < 4)
        return layout::FileType::None;
    std::string ending(path.substr(path.size() - 4));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == ".mp3")
        return layout::FileType::Mp3;
    if (ending == ".wav")
        return layout::FileType::Wave;
    return layout::FileType::None;
}

bool producePlayback(layout::FileType type, const PlayerRequest& request, const base::TextLookup& texts)
{
    FailuresToLog reports(request.log);
    audio::ProducerOptions options;
    options.mp3Watchdog = request.mp3Watchdog;
    options.startPosition = request.startPosition;
    switch (type) {
    case layout::FileType::Wave:
        return audio::produceWaveTrack(request.path, *request.queue, {reports, texts}, options);
    case layout::FileType::Mp3:
        return audio::produceMp3Track(request.path, *request.queue, {reports, texts}, options);
    case layout::FileType::None:
        break;
    }
    return false;
}

void PlayerDecodeThread(const PlayerRequest& request, const base::TextLookup& texts)
{
    producePlayback(playbackTypeOf(request.path), request, texts);
}

} // namespace player
