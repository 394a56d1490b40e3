#include "audio/audio_messages.h"
#include "audio/producers.h"

namespace audio {

void postBurnError(base::Notifier& notifier, std::string text)
{
    base::Message m;
    m.id = kMsgBurnFailed;
    m.text = std::move(text);
    notifier.post(std::move(m));
}

} // namespace audio
