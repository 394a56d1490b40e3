#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/mp3_stream_reader.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "base/view_controller.h"
#include "layout/track_item.h"
#include "player/player_block_queue.h"
#include "player/player_list.h"
#include "player/wave_out.h"

namespace player {

// What the mini player window shows.
struct PlayerView {
    std::string caption;
    std::string title;         // " *** artist - title ***", " *** path ***", or message 280 while idle
    std::string time;          // "%02d:%02d / %02d:%02d": the position and the track's length
    int sliderMaximum = 0;     // the track's length in seconds
    int sliderPosition = 0;    // seconds
    int volumePercent = 100;
    bool playing = false;      // a track is loaded
    std::string previousText;
    std::string playText;
    std::string stopText;
    std::string nextText;
    std::string closeText;
    std::string volumeText;
};

// What follows the end of the list's last row: the first row again (the
// window), or the end of playback (the command line).
enum class AtListEnd { Wrap, Stop };

// The mini player's rules, without the window: it plays one row of the track
// list or of the search list through the wave output and goes on with the
// next row of the same list at the end of a track, wrapping around.
//
// A producer thread (PlayerDecodeThread) decodes the file into one-second
// blocks in the player's queue; the controller copies each block into one of
// ten one-second output buffers (the ring) and writes it to the output, and
// refills a buffer each time the output reports it played. Buffers are
// written as soon as their blocks arrive, so playback starts with the first
// block. The end of a track is recognised by the number of the buffer that
// carries its BLOCK_TRACK_END block; a track of fewer than ten seconds ends
// the same way. A producer that ends without that block (a file that cannot
// be read) ends the playback once what it delivered has played.
//
// Nothing here waits: the producer's blocks and end, the output's reports and
// the main window's requests all arrive as messages on the window's thread
// (handle()). A new playback starts only once the previous producer has
// ended; a stop sets the stop event and lets the producer end by itself.
class PlayerController final : public base::ViewController<PlayerView> {
public:
    using LengthMeasurer = std::function<std::optional<std::uint32_t>(const std::string& path)>;

    struct Services {
        const base::TextLookup& texts;
        base::Prompter& prompter;
        // The producer, the output and the main window post here; the front
        // end hands each message to handle() on its thread.
        base::Notifier& workerMessages;
        base::Notifier* log = nullptr; // the log window, when there is one
        long mp3Watchdog = audio::Mp3StreamReader::kDefaultWatchdog;
        // The exact length of an estimated row; default measureExactLength.
        LengthMeasurer measure;
        AtListEnd atListEnd = AtListEnd::Wrap;
    };

    static constexpr int kRingBuffers = 10;

    // Opens the output; when it cannot be opened the player stays usable
    // and silent, and says why in the log.
    PlayerController(WaveOut& output, Services services);
    // Stops playing, closes the output and waits for the producer.
    ~PlayerController() override;

    void setList(ListKind kind, PlayerList* list);
    bool outputOpen() const { return outputOpen_; }
    ListKind activeList() const { return active_; }
    // The row being played, by value; an empty path when nothing is loaded.
    const layout::TrackItem& currentItem() const { return current_; }

    // Message 1246: makes the list the active one and plays its selected row
    // from the start. An estimated length is measured first ("File Error!"
    // when that fails).
    void play(ListKind list);
    // The Play button: the selected row of the active list.
    void play();
    void stop();
    // The next and the previous row of the active list (after the last row
    // the first, before the first the last); without a selected row they
    // only stop.
    void next();
    void previous();
    // Message 1248: while dragging only the time and the slider show the
    // position; the release plays the track being played from there (when
    // nothing plays, the selected row). Positions beyond the track's length
    // are taken as its end.
    void moveSlider(int seconds, bool dragging);
    // Message 1249.
    void setVolume(int percent);
    // The Close button, message 1251 and the window's close box: stops and
    // closes the window once the producer has ended.
    void pressClose();
    // The position timer (every 300 ms): the time and the slider follow the
    // output's position.
    void tick();
    // A message on the window's thread.
    void handle(const base::Message& message);
    // Recomputes the view's texts from the current language.
    void retranslate();

private:
    PlayerList* list() const { return lists_[static_cast<std::size_t>(active_)]; }
    void playSelected(std::uint64_t position);
    bool makeExact(PlayerList& list, std::size_t row);
    void step(bool forward);
    void startPlayback(std::uint64_t position);
    void beginPlayback(std::uint64_t position);
    void stopPlayback();
    void fillBuffers();
    void bufferDone(int number);
    void checkEndedEarly();
    void trackPlayedOut();
    void showIdle();
    void showTrack(std::uint64_t position);
    void applyTexts();
    std::span<std::byte> ringSlot(int number);

    WaveOut& output_;
    Services services_;
    base::ManualResetEvent stop_;
    PlayerBlockQueue queue_;
    std::vector<std::byte> ring_;
    std::array<PlayerList*, 2> lists_{};
    ListKind active_ = ListKind::TrackList;
    layout::TrackItem current_;
    bool outputOpen_ = false;
    bool playing_ = false;             // the producer runs for current_, buffers are written
    bool dragging_ = false;
    std::optional<std::uint64_t> pendingStart_; // waits for the previous producer to end
    std::uint64_t playback_ = 0;       // tells this playback's buffer reports from earlier ones
    std::uint64_t positionBase_ = 0;   // CD-audio bytes where this playback started
    std::deque<int> freeBuffers_;      // ring buffers (numbers 1 … 10) waiting for a block, in order
    int outstanding_ = 0;              // buffers written and not reported played
    bool endReached_ = false;          // the track's last block was written
    int lastBuffer_ = 0;               // the buffer that carries it
    std::optional<std::int64_t> producer_; // worker number of the latest producer
    bool producerFinished_ = false;    // this playback's producer has ended
};

// "%02d:%02d / %02d:%02d": the position and the length (minutes, seconds).
std::string positionText(std::uint64_t seconds, std::uint64_t byteLength);
// Why nothing can be played: message 3307 or 3308.
std::string soundOutputErrorText(const base::TextLookup& texts, WaveOutError error);
// " *** artist - title ***" when both are known, else " *** path ***".
std::string titleLine(const layout::TrackItem& item);

} // namespace player
