/*
 * Turns the main window's checked layout rows into a BurnJob for the burn dialog. burnNow() works
 * through its refusals in turn: no driver, a recorder opened read-only, an offer to drop converted
 * rows, no checked row, and too many rows. It asks each question through the context's prompter.
 * Only then does buildJob() copy each row into a track, with its disc length from
 * trackByteLength() and the disc's cue data from the first cue row.
 */
#include "burn/burn_now.h"

#include "burn/burn_messages.h"
#include "device/device_access.h"
#include "device/scsi_transport.h"
#include "disc/cd_audio.h"
#include "driver/cdr_driver.h"
#include "layout/track_list_model.h"

namespace burn {

namespace {

constexpr const char* kCaption = "Sonatrix";

bool isConverted(const layout::TrackItem& item)
{
    // A row counts as converted when it is mono or its rate differs from disc::kSampleRate.
    return !item.stereo || item.sampleRate != disc::kSampleRate;
}

// Asks about the checked rows that are converted while burning; Yes removes
// them, from the last to the first.
void offerRemovalOfConvertedRows(BurnNowContext& context)
{
    std::vector<std::size_t> converted;
    for (std::size_t row : context.tracks.checkedRows())
        if (isConverted(context.tracks.item(row)))
            converted.push_back(row);
    if (converted.empty())
        return;
    // Rows are 0-based but shown 1-based, so rows 2 and 6 appear as #3 and #7.
    std::vector<std::size_t> numbers;
    for (std::size_t row : converted)
        numbers.push_back(row + 1);
    const std::string question = context.texts.format(kTextConvertedTracks, rowNumberList(numbers).c_str());
    const base::Answer answer = context.prompter.ask(question, context.texts.text(kTextCheckSourceProperties),
                                                     base::Buttons::YesNo, base::Icon::Question);
    if (answer != base::Answer::Yes)
        return;
    // Removing from the highest index down keeps the indices still to be removed pointing at the
    // same rows.
    for (auto row = converted.rbegin(); row != converted.rend(); ++row)
        context.tracks.removeRow(*row);
}

// What a cue album row brings to its track.
void takeCueTrack(const layout::CueTrackInfo& cue, BurnJobTrack& track)
{
    track.segment = cue.segment;
    track.ownPregap = cue.pregap;
    track.isrc = disc::parseIsrc(cue.isrc);
    track.songwriter = cue.songwriter;
}

// The disc's catalog number and songwriter come from the first cue album row.
void takeCueDisc(const std::vector<layout::TrackItem*>& items, BurnJob& job)
{
    // Only the first cue row counts; with no cue row, catalog and album songwriter stay as they
    // were.
    for (const layout::TrackItem* item : items)
        if (item->cue) {
            job.catalog = disc::parseCatalog(item->cue->catalog);
            job.albumSongwriter = item->cue->albumSongwriter;
            return;
        }
}

} // namespace

std::uint32_t trackByteLength(const layout::TrackItem& item, bool exactLength)
{
    // Cue tracks, whole-second mode and rows whose exact audio size is unknown (zero) keep the
    // stored length.
    if (item.cue || !exactLength || item.audioBytes == 0)
        return item.byteLength;
    const std::uint64_t exact = layout::exactFrameBytes(item.audioBytes);
    // The exact figure is used only when it is positive and no longer than the stored length, so
    // exact mode never lengthens a track.
    return exact > 0 && exact <= item.byteLength ? static_cast<std::uint32_t>(exact) : item.byteLength;
}

std::string rowNumberList(const std::vector<std::size_t>& rows)
{
    std::string list;
    for (std::size_t row : rows) {
        // The last number keeps its trailing space too: {3, 7} gives "#3 #7 ".
        list += '#';
        list += std::to_string(row);
        list += ' ';
    }
    return list;
}

std::unique_ptr<BurnJob> buildJob(const std::vector<layout::TrackItem*>& items, const BurnNowContext& context)
{
    auto job = std::make_unique<BurnJob>(context.texts, context.settings);
    job->device = context.transport;
    job->driver = context.driver;
    job->albumTitle = context.albumTitle;
    job->albumPerformer = context.albumPerformer;
    // The given order becomes disc order; addTrack keeps the job's totals.
    for (const layout::TrackItem* item : items) {
        BurnJobTrack track;
        track.title = item->title;
        track.performer = item->artist;
        track.path = item->path;
        track.fileType = item->fileType;
        track.byteLength = trackByteLength(*item, context.settings.exactLength);
        track.peak = item->peak;
        track.peakKnown = item->peakKnown;
        track.leaveUnscaled = item->leaveUnscaled;
        track.loudness = item->loudness;
        if (item->cue)
            takeCueTrack(*item->cue, track);
        job->addTrack(std::move(track));
    }
    takeCueDisc(items, *job);
    return job;
}

std::optional<PreparedBurn> burnNow(BurnNowContext& context)
{
    if (!context.driver) {
        context.prompter.ask(context.texts.text(kTextNoWriter), kCaption, base::Buttons::Ok, base::Icon::Error);
        return std::nullopt;
    }
    // A recorder whose node was opened for reading only is refused before any question about the
    // layout; the text names the node and the group, with "cdrom" when no group is found.
    if (const device::DeviceEntry* recorder = context.transport ? context.transport->currentEntry() : nullptr;
        recorder && recorder->readOnly) {
        std::string group = device::deviceGroupName(recorder->devicePath);
        if (group.empty())
            group = "cdrom";
        context.prompter.ask(context.texts.format(kTextReadOnlyRecorder, recorder->devicePath.c_str(), group.c_str(),
                                                  group.c_str()),
                             kCaption, base::Buttons::Ok, base::Icon::Error);
        return std::nullopt;
    }
    // The offer runs before the checked rows are read, so rows removed here never reach the job.
    offerRemovalOfConvertedRows(context);
    std::vector<layout::TrackItem*> items = context.tracks.checkedItems();
    if (items.empty()) {
        context.prompter.ask(context.texts.text(kTextNoTrackChecked), kCaption, base::Buttons::Ok,
                             base::Icon::Information);
        return std::nullopt;
    }
    // Exactly 99 checked rows still pass.
    if (items.size() > kMaxJobTracks) {
        context.prompter.ask(context.texts.text(kTextTooManyTracks), kCaption, base::Buttons::Ok, base::Icon::Error);
        return std::nullopt;
    }
    PreparedBurn burn;
    burn.job = buildJob(items, context);
    burn.items = std::move(items);
    // BurnSession offers the CD-TEXT box when this is true or ForceCDText is set.
    burn.cdTextCapable = context.driver->cdTextCapable != 0;
    burn.stopPlayer = context.stopPlayer;
    return burn;
}

} // namespace burn
