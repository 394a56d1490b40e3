#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/file_type.h"
#include "audio/segment_producer.h"
#include "base/manual_reset_event.h"
#include "base/notifier.h"
#include "base/text_lookup.h"
#include "burn/burn_settings.h"
#include "burn/pcm_block_queue.h"
#include "disc/cd_audio.h"
#include "disc/disc_codes.h"

namespace device {
class ScsiTransport;
}
namespace driver {
class CDRDriver;
}

namespace burn {

// A CD holds tracks 1 to 99.
inline constexpr std::size_t kMaxJobTracks = 99;
// Every track is declared to the driver with this pre-gap.

// One track of a burn, copied from its row of the CD layout.
struct BurnJobTrack {
    std::string title;
    std::string performer;
    std::string path;
    audio::FileType fileType = audio::FileType::None; // the inspector's finding: selects the producer
    std::uint32_t byteLength = 0;  // as 44,100 Hz 16-bit stereo
    std::int32_t peak = 0;         // 1 … 32,767 once known
    bool leaveUnscaled = false;
    bool peakKnown = false;
    // A track of a cue album: the part of the file it is, the frames before
    // its index 1 (pregap audio of the source and generated silence), its
    // ISRC and songwriter. Such a track keeps its place and has no declared
    // 2-second pre-gap.
    std::optional<audio::SourceSegment> segment;
    std::int32_t ownPregap = 0;
    std::optional<disc::Isrc> isrc;
    std::string songwriter;
    // Loudness normalisation: the measurement (kept with the row like the
    // peak) and the gain the pre-pass chose.
    std::optional<audio::LoudnessMeasure> loudness;
    std::optional<double> loudnessGainDb;

    // The track is written as exactly this many frames.
    std::int32_t frames() const { return static_cast<std::int32_t>(byteLength / disc::kFrameBytes); }
};

// The record a burn's threads share. The burn dialog's caller builds it and
// owns it for the whole burn; the threads borrow it. The track list, the
// settings and the texts are fixed before any thread starts; afterwards the
// peak fields belong to the normalisation thread until it has finished, the
// write address to the write thread, and the queue is shared under its lock.
class BurnJob {
public:
    BurnJob(const base::TextLookup& texts, BurnSettings settings);
    BurnJob(const BurnJob&) = delete;
    BurnJob& operator=(const BurnJob&) = delete;

    std::vector<BurnJobTrack> tracks;
    std::int32_t writeAddress = 0;
    device::ScsiTransport* device = nullptr;
    driver::CDRDriver* driver = nullptr;
    std::uint64_t normalizeWorkTotal = 0; // bytes to scan
    std::uint64_t normalizeWorkDone = 0;  // bytes scanned so far
    std::uint64_t totalBytes = 0;
    std::string albumTitle;
    std::string albumPerformer;
    std::string albumSongwriter;
    std::optional<disc::Catalog> catalog;

    // Where the threads report: the burn dialog. Set when the burn starts.
    base::Notifier* notify = nullptr;

    const base::TextLookup& texts;
    BurnSettings settings;
    base::ManualResetEvent stopEvent;  // set: every thread of the burn stops
    PcmBlockQueue queue{stopEvent};
    // Set when the write thread has let go of the driver (or never took it),
    // so that an eject may use it.
    std::shared_ptr<base::ManualResetEvent> writerFinished = std::make_shared<base::ManualResetEvent>(true);

    // Adds a track and keeps the totals.
    void addTrack(BurnJobTrack track);
    // Gives track i another length and keeps the totals.
    void setTrackBytes(std::size_t i, std::uint32_t byteLength);
    std::int64_t totalFrames() const;
    base::Notifier& notifier() const;

private:
    std::uint64_t bytesToScan_ = 0;
    mutable base::NullNotifier silent_;
};

} // namespace burn
