/*
 * Each of playSelected, step and moveSlider stops the running playback and then calls
 * startPlayback. startPlayback defers beginPlayback through pendingStart_ while an earlier worker
 * still runs. beginPlayback resets the ring bookkeeping and starts the decode worker; after that
 * handle() drives everything. Queued-block messages and buffer reports feed fillBuffers, the last
 * buffer's report moves on through trackPlayedOut, and a worker's end either starts the pending
 * playback or checks for an early end. Every start and stop bumps playback_, so buffer reports
 * tagged with an older value are ignored.
 */
#include "player/player_controller.h"

#include <algorithm>
#include <cstdio>

#include "audio/pcm_block.h"
#include "layout/layout_messages.h"
#include "player/exact_length.h"
#include "player/player_decode_thread.h"
#include "player/player_messages.h"
#include "disc/cd_audio.h"

namespace player {

std::string positionText(std::uint64_t seconds, std::uint64_t byteLength)
{
    char text[64];
    // Example: 75 seconds into a track of 185 seconds' bytes gives "01:15 / 03:05".
    std::snprintf(text, sizeof text, "%02llu:%02llu / %02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(byteLength / disc::kBytesPerMinute),
                  static_cast<unsigned long long>(byteLength / disc::kBytesPerSecond % 60));
    return text;
}

std::string soundOutputErrorText(const base::TextLookup& texts, WaveOutError error)
{
    // Every error other than NoDevice gives the general device-failure text.
    return texts.text(error == WaveOutError::NoDevice ? kTextNoSoundDevice : kTextSoundDeviceFailed);
}

std::string titleLine(const layout::TrackItem& item)
{
    // Both fields must be set; otherwise the path is shown.
    if (!item.artist.empty() && !item.title.empty())
        return " *** " + item.artist + " - " + item.title + " ***";
    return " *** " + item.path + " ***";
}

PlayerController::PlayerController(WaveOut& output, Services services)
    : ViewController(services.workerMessages, stop_), output_(output), services_(std::move(services)),
      queue_(stop_, services_.workerMessages), ring_(std::size_t{kRingBuffers} * audio::kPcmBlockBytes)
{
    if (!services_.measure) {
        const base::TextLookup& texts = services_.texts;
        const long watchdog = services_.mp3Watchdog;
        // texts is captured by reference and must outlive the controller; the watchdog is captured
        // by value.
        services_.measure = [&texts, watchdog](const std::string& path) {
            return measureExactLength(path, texts, watchdog);
        };
    }
    // Opened on workerMessages, so buffer reports come back through handle() on the window's
    // thread.
    outputOpen_ = output_.open(services_.workerMessages);
    if (outputOpen_) {
        const VolumeRange range = output_.volumeRange();
        // The guard avoids dividing by zero. Example: range 0 to 65,535 at volume 32,767 gives 49
        // percent.
        if (range.maximum > range.minimum)
            view_.volumePercent = output_.volume() * 100 / (range.maximum - range.minimum);
    } else if (services_.log) {
        // When the output is not open, play, step and moveSlider's release return without doing
        // anything.
        base::postLog(*services_.log, soundOutputErrorText(services_.texts, output_.lastError()), base::LogKind::Error);
    }
    applyTexts();
    showIdle();
}

PlayerController::~PlayerController()
{
    stopPlayback();
    output_.close();
    waitForWorkers();
}

void PlayerController::setList(ListKind kind, PlayerList* list)
{
    lists_[static_cast<std::size_t>(kind)] = list;
}

void PlayerController::applyTexts()
{
    const base::TextLookup& texts = services_.texts;
    view_.caption = texts.text(kTextPlayerCaption);
    view_.previousText = texts.text(kTextPlayerPrevious);
    view_.playText = texts.text(kTextPlayerPlay);
    view_.stopText = texts.text(kTextPlayerStop);
    view_.nextText = texts.text(kTextPlayerNext);
    view_.closeText = texts.text(kTextPlayerClose);
    view_.volumeText = texts.text(kTextPlayerVolume);
    // A playing title is left alone; showTrack sets it.
    if (!view_.playing)
        view_.title = texts.text(kTextPlayerIdle);
}

void PlayerController::retranslate()
{
    applyTexts();
    changed();
}

void PlayerController::play(ListKind list)
{
    active_ = list;
    playSelected(0);
}

void PlayerController::play()
{
    playSelected(0);
}

void PlayerController::playSelected(std::uint64_t position)
{
    // Does nothing when the output is closed or the window is closing.
    if (!outputOpen_ || closing())
        return;
    // The running playback stops even when the selected row then turns out to be unplayable.
    stopPlayback();
    PlayerList* rows = list();
    const std::optional<std::size_t> row = rows ? rows->selectedRow() : std::nullopt;
    // An estimated row is measured first; if that fails, the user is prompted and the player goes
    // idle.
    if (!row || (!rows->item(*row).lengthExact && !makeExact(*rows, *row))) {
        showIdle();
        return;
    }
    // A copy, so later edits to the list leave the playing track alone.
    current_ = rows->item(*row);
    startPlayback(position);
}

bool PlayerController::makeExact(PlayerList& rows, std::size_t row)
{
    const std::optional<std::uint32_t> length = services_.measure(rows.item(row).path);
    if (!length) {
        services_.prompter.ask(services_.texts.text(layout::kTextFileError), view_.caption, base::Buttons::Ok,
                               base::Icon::Error);
        return false;
    }
    // Stored in the list, so the next play of this row needs no measuring.
    rows.setExactLength(row, *length);
    return true;
}

void PlayerController::stop()
{
    stopPlayback();
    showIdle();
}

void PlayerController::next()
{
    step(true);
}

void PlayerController::previous()
{
    step(false);
}

void PlayerController::step(bool forward)
{
    if (!outputOpen_ || closing())
        return;
    stopPlayback();
    PlayerList* rows = list();
    const std::optional<std::size_t> row = rows ? rows->selectedRow() : std::nullopt;
    const std::size_t count = rows ? rows->rowCount() : 0;
    // Also covers a selection left beyond the end of the list.
    if (!row || *row >= count) {
        showIdle();
        return;
    }
    // Example with 5 rows: forward from row 4 gives 0, back from row 0 gives (0 + 5 - 1) % 5 = 4.
    // Unlike playSelected, the target's length is not measured first.
    const std::size_t target = forward ? (*row + 1) % count : (*row + count - 1) % count;
    rows->select(target);
    current_ = rows->item(target);
    startPlayback(0);
}

void PlayerController::moveSlider(int seconds, bool dragging)
{
    // Negative seconds become 0; with a track loaded, the position is capped at its length in
    // whole seconds.
    auto position = static_cast<std::uint64_t>(std::max(seconds, 0));
    if (!current_.path.empty())
        position = std::min<std::uint64_t>(position, current_.byteLength / disc::kBytesPerSecond);
    if (dragging) {
        // dragging_ stops tick() from overwriting the dragged position.
        dragging_ = true;
        view_.time = positionText(position, current_.byteLength);
        view_.sliderPosition = static_cast<int>(position);
        changed();
        return;
    }
    dragging_ = false;
    if (current_.path.empty()) {
        // With nothing loaded, the selected row plays from that second.
        playSelected(position * disc::kBytesPerSecond);
        return;
    }
    // The track being played goes on from there, whichever row the list
    // has selected meanwhile.
    if (!outputOpen_ || closing())
        return;
    // Kept aside because stopPlayback clears current_.
    layout::TrackItem item = current_;
    stopPlayback();
    current_ = std::move(item);
    startPlayback(position * disc::kBytesPerSecond);
}

void PlayerController::setVolume(int percent)
{
    // Example: 50 percent on a range of 0 to 65,535 sets the output to 32,767.
    view_.volumePercent = std::clamp(percent, 0, 100);
    if (outputOpen_) {
        const VolumeRange range = output_.volumeRange();
        output_.setVolume((range.maximum - range.minimum) * view_.volumePercent / 100);
    }
    changed();
}

void PlayerController::pressClose()
{
    stopPlayback();
    showIdle();
    close(false);
}

void PlayerController::tick()
{
    // Skipped while dragging, so the position the user is dragging stays on screen.
    if (!playing_ || dragging_)
        return;
    const std::optional<std::uint64_t> played = output_.position();
    if (!played)
        return;
    // The output counts from 0 after each reset. Example: a start at 30 s plus 2 s played shows
    // 32.
    const std::uint64_t seconds = (positionBase_ + *played) / disc::kBytesPerSecond;
    std::string time = positionText(seconds, current_.byteLength);
    // Unchanged text and slider send no change notice.
    if (time == view_.time && static_cast<int>(seconds) == view_.sliderPosition)
        return;
    view_.time = std::move(time);
    view_.sliderPosition = static_cast<int>(seconds);
    changed();
}

void PlayerController::startPlayback(std::uint64_t position)
{
    if (current_.path.empty())
        return;
    // The track is shown at once, even when its start has to wait for the old worker.
    showTrack(position);
    if (workers_.running()) {
        // A later request overwrites this one; only the latest start is kept.
        pendingStart_ = position;
        return;
    }
    beginPlayback(position);
}

void PlayerController::beginPlayback(std::uint64_t position)
{
    pendingStart_.reset();
    // Without this reset, the event set by the previous stop would end the new producer at once.
    stop_.reset();
    // Drops blocks the previous producer left behind.
    queue_.clear();
    ++playback_;
    positionBase_ = position;
    freeBuffers_.clear();
    // Buffer numbers run from 1 to kRingBuffers; ringSlot maps number n to slot n - 1.
    for (int number = 1; number <= kRingBuffers; ++number)
        freeBuffers_.push_back(number);
    outstanding_ = 0;
    endReached_ = false;
    lastBuffer_ = 0;
    producerFinished_ = false;
    PlayerRequest request;
    request.log = services_.log;
    request.queue = &queue_;
    request.startPosition = position;
    request.path = current_.path;
    request.fileType = current_.fileType;
    request.mp3Watchdog = services_.mp3Watchdog;
    const base::TextLookup& texts = services_.texts;
    // The request is copied into the worker; texts is captured by reference.
    producer_ = workers_.start([request, &texts] { PlayerDecodeThread(request, texts); });
    playing_ = true;
}

void PlayerController::stopPlayback()
{
    playing_ = false;
    dragging_ = false;
    pendingStart_.reset();
    if (outputOpen_) {
        output_.pause();
        // reset drops the queued buffers and clears paused_.
        output_.reset();
    }
    // The producer sees the stop event and ends by itself; its worker-ended message arrives later.
    stop_.set();
    // Reports of buffers written before this stop no longer match playback_.
    ++playback_;
    queue_.clear();
    freeBuffers_.clear();
    outstanding_ = 0;
    endReached_ = false;
    current_ = {};
}

std::span<std::byte> PlayerController::ringSlot(int number)
{
    // Example: buffer 3 starts at byte 2 × kPcmBlockBytes of the ring.
    return std::span<std::byte>(ring_).subspan(static_cast<std::size_t>(number - 1) * audio::kPcmBlockBytes,
                                               audio::kPcmBlockBytes);
}

void PlayerController::fillBuffers()
{
    // Stops when no buffer is free, when no block is waiting, or once the end block is written.
    while (playing_ && !endReached_ && !freeBuffers_.empty()) {
        const std::unique_ptr<audio::PcmBlock> block = queue_.takeHead();
        if (!block)
            return;
        const int number = freeBuffers_.front();
        freeBuffers_.pop_front();
        const std::span<const std::byte> bytes = block->bytes();
        const std::span<std::byte> slot = ringSlot(number);
        // The block is copied, because it is freed at the end of this iteration.
        std::copy(bytes.begin(), bytes.end(), slot.begin());
        ++outstanding_;
        // Every kind other than BLOCK_DATA counts as the track's end.
        if (block->kind != audio::BLOCK_DATA) {
            endReached_ = true;
            lastBuffer_ = number;
        }
        // Written at the block's own size, since a last block can be short; each buffer is tagged
        // with playback_.
        output_.write({slot.first(bytes.size()), number, playback_});
    }
}

void PlayerController::bufferDone(int number)
{
    --outstanding_;
    if (!playing_)
        return;
    // Once the end block is written, freed buffers are not reused; only the report of the end
    // block's buffer matters.
    if (endReached_) {
        if (number == lastBuffer_)
            trackPlayedOut();
        return;
    }
    freeBuffers_.push_back(number);
    fillBuffers();
    checkEndedEarly();
}

void PlayerController::checkEndedEarly()
{
    // Covers a producer that ended without an end block, after all it delivered has played.
    if (playing_ && !endReached_ && producerFinished_ && outstanding_ == 0 && queue_.empty())
        stop();
}

void PlayerController::trackPlayedOut()
{
    const PlayerList* rows = list();
    const std::optional<std::size_t> row = rows ? rows->selectedRow() : std::nullopt;
    // At Stop, the last row (or no selected row) ends playback; otherwise next() wraps around.
    if (services_.atListEnd == AtListEnd::Stop && (!row || *row + 1 >= rows->rowCount())) {
        stop();
        return;
    }
    next();
}

void PlayerController::handle(const base::Message& message)
{
    if (message.id == base::kMsgWorkerEnded) {
        // Only the latest producer's end sets producerFinished_; ends of older workers do not.
        const bool producerEnded = producer_ && message.wParam == *producer_;
        handleWorkerEnded(message);
        if (producerEnded)
            producerFinished_ = true;
        // The pending start waits until no worker runs at all.
        if (pendingStart_ && !workers_.running())
            beginPlayback(*pendingStart_);
        else
            checkEndedEarly();
        return;
    }
    switch (message.id) {
    case kMsgBufferDone:
        // Reports from an earlier playback are dropped.
        if (static_cast<std::uint64_t>(message.lParam) == playback_)
            bufferDone(static_cast<int>(message.wParam));
        break;
    case kMsgPlayerBlockQueued:
        fillBuffers();
        break;
    case kMsgPlayerPlay:
        // Every value other than SearchList plays the track list.
        play(message.wParam == static_cast<int>(ListKind::SearchList) ? ListKind::SearchList : ListKind::TrackList);
        break;
    case kMsgPlayerSeek:
        // lParam 1 means the slider is still being dragged.
        moveSlider(static_cast<int>(message.wParam), message.lParam == 1);
        break;
    case kMsgPlayerVolume:
        setVolume(static_cast<int>(message.wParam));
        break;
    case kMsgClosePlayer:
        pressClose();
        break;
    default:
        break;
    }
}

void PlayerController::showIdle()
{
    view_.playing = false;
    view_.title = services_.texts.text(kTextPlayerIdle);
    // Shows "00:00 / 00:00".
    view_.time = positionText(0, 0);
    view_.sliderMaximum = 0;
    view_.sliderPosition = 0;
    changed();
}

void PlayerController::showTrack(std::uint64_t position)
{
    view_.playing = true;
    view_.title = titleLine(current_);
    // The slider counts whole seconds, so a partial last second is cut off.
    view_.sliderMaximum = static_cast<int>(current_.byteLength / disc::kBytesPerSecond);
    view_.sliderPosition = static_cast<int>(position / disc::kBytesPerSecond);
    view_.time = positionText(position / disc::kBytesPerSecond, current_.byteLength);
    changed();
}

} // namespace player
