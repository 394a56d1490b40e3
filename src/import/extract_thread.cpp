/*
 * Runs one ExtractJob on the extraction worker: waits for the drive, checks free space, reads each
 * track through a VerifiedBlockReader into a part file renamed into place when complete, then
 * checks the tracks against AccurateRip and writes a .log and .cue. run is the only entry and
 * fixes the order: started_ and totalBlocks_ are set before any progress, and disc_ before
 * readTrack, which feeds its checksummer. Progress, errors and the finish go out as messages
 * through services_.progress, log lines through services_.log, and each finished file to the main
 * window's queue.
 */
#include "import/extract_thread.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>

#include "base/durable_file.h"
#include "import/accuraterip_lookup.h"
#include "import/client_identity.h"
#include "import/disc_ids.h"
#include "import/drive_ready_wait.h"
#include "import/flac_track_file.h"
#include "import/import_messages.h"
#include "import/rip_files.h"
#include "import/track_file_names.h"
#include "layout/add_request.h"
#include "layout/layout_messages.h"

namespace cdimport {

namespace {

// Blocks read just before a track to settle the reader; their data is discarded.
constexpr std::uint32_t kWarmUpBlocks = 10;
constexpr std::int64_t kFrameBytes = disc::kFrameBytes;

// "03/11/05": the sense key, code and qualifier the reader last reported.
std::string senseText(const device::ScsiTransport& transport)
{
    std::array<std::uint8_t, device::kSenseLength> sense{};
    transport.GetSense(sense);
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X/%02X", sense[2] & 0x0F, sense[12], sense[13]);
    return text;
}

// Division rounding toward minus infinity for a positive b: floorDiv(-1, 2352) is -1 where plain
// C++ division gives 0, which readTrack needs for windows starting before block 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The track's bytes of the disc's audio stream, the read offset applied:
// [start × 2,352 + 4 × offset, end × 2,352 + 4 × offset).
struct SampleWindow {
    // Negative when a negative read offset reaches before block 0; to can pass the disc's end for
    // a positive one.
    std::int64_t from;
    std::int64_t to;
};

// Each read-offset sample is 4 bytes, two 16-bit channels. Example: blocks [0, 100) with offset -6
// give bytes [-24, 235,176).
SampleWindow windowOf(const ExtractTrack& track, int readOffset)
{
    return {std::int64_t{track.startBlock} * kFrameBytes + 4 * std::int64_t{readOffset},
            std::int64_t{track.endBlock} * kFrameBytes + 4 * std::int64_t{readOffset}};
}

} // namespace

ExtractThread::ExtractThread(const ExtractJob& job, Services services, const base::ManualResetEvent& cancel)
    : job_(job), services_(std::move(services)), cancel_(cancel)
{
}

int ExtractThread::run()
{
    // Building the reader can throw std::bad_alloc, which is reported as an allocation error
    // before the drive is touched.
    std::optional<VerifiedBlockReader> reader;
    try {
        // The settings pass the job's secure, cache, disc-end and C2 choices and a callback that
        // reports the cancel event.
        VerifiedBlockReader::Settings settings{job_.secure, cacheBlocksOf(job_.cacheKilobytes), job_.discEnd(),
                                               job_.useC2, [this] { return cancel_.isSet(); }};
        reader.emplace(*job_.transport, std::move(settings));
    } catch (const std::bad_alloc&) {
        fail(services_.texts.text(kTextAllocError));
        return -1;
    }
    // A timeout posts its own error and a cancel ends with -1 and no message; NotReady still goes
    // on, so the first read fails with the drive's own sense text.
    if (!driveReady())
        return -1;
    // Timed after the drive wait, so progress times leave out the spin-up.
    started_ = services_.clock->now();
    totalBlocks_ = job_.totalBlocks();
    // The hidden track is added to the total so per-mille progress reaches 1000.
    const std::optional<ExtractTrack> hidden = hiddenTrack();
    if (hidden)
        totalBlocks_ += hidden->blocks();
    // Uses totalBlocks_, so it must follow the total.
    if (!enoughSpace())
        return -1;
    // Without a TOC disc_ stays empty: no AccurateRip checksums are taken and verify reports that
    // it could not check.
    if (job_.toc)
        disc_ = accurateRipDisc(*job_.toc);
    const std::filesystem::path folder = discFolder(job_.tempDir, job_.discId);
    TrackFileNamer namer(job_.replaceString, services_.texts);
    RipReport rip;
    Outcome outcome = Outcome::Done;
    // The hidden track goes first, into the same folder, with ".wav" swapped for the job's
    // extension by withExtension and the name given by freeName. It is passed keepSilence false,
    // so an all-silent one leaves no file, and its report is kept only when a file was published.
    if (hidden && !cancel_.isSet()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        RipTrackReport report;
        report.title = hidden->title;
        report.endBlock = hidden->endBlock;
        const std::string name = freeName(folder, withExtension(sanitisedTitle(hidden->title, job_.replaceString) + ".wav",
                                                                job_.extension()));
        outcome = extractTrack(*reader, *hidden, folder / name, report, false);
        if (!report.file.empty())
            rip.tracks.push_back(std::move(report));
    }
    // Each track gets its report entry before anything can fail, so a failed track still appears
    // in the .log with its error; a hidden track that fails or is cancelled skips the loop.
    for (const ExtractTrack& track : job_.tracks) {
        if (outcome != Outcome::Done)
            break;
        RipTrackReport& report = rip.tracks.emplace_back();
        report.number = track.rowIndex + 1;
        report.title = track.title;
        report.startBlock = track.startBlock;
        report.endBlock = track.endBlock;
        if (cancel_.isSet()) {
            outcome = Outcome::Cancelled;
            break;
        }
        // Carries the row index so the front end can mark the row being read.
        base::Message started;
        started.id = kMsgExtractTrackStarted;
        started.text = track.title;
        started.lParam = track.rowIndex;
        services_.progress.post(std::move(started));
        std::error_code ignored; // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(folder, ignored);
        // A file name settled before the start wins; otherwise the namer builds one from the title
        // and the 1-based track number.
        const std::string name = !track.fileName.empty()
            ? track.fileName
            : withExtension(namer.fileName(track.title, track.rowIndex + 1), job_.extension());
        const std::optional<std::filesystem::path> path = pathInFolder(folder, name);
        if (!path) { // the namer never gives such a name; nothing is written outside the folder
            log(services_.texts.format(kTextCannotCreateFileNamed, (folder.string() + name).c_str(), ""),
                base::LogKind::Error);
            report.error = services_.texts.text(kTextCannotCreateFile);
            outcome = fail(report.error);
            break;
        }
        outcome = extractTrack(*reader, track, *path, report);
        if (outcome != Outcome::Done)
            break;
    }
    // A cancel writes no report, posts no finish and skips AccurateRip.
    if (outcome == Outcome::Cancelled)
        return -1;
    // Only a fully read job is verified; a failed one still gets its .log and .cue when asked,
    // marked as failed.
    if (outcome == Outcome::Done)
        verify(rip.tracks, rip);
    writeReport(folder, rip, outcome == Outcome::Done);
    if (outcome != Outcome::Done)
        return -1;
    base::Message finished;
    finished.id = kMsgExtractFinished;
    services_.progress.post(std::move(finished));
    return 0;
}

// A reader that has just been loaded spins the disc up first: wait for it
// (bounded, cancellable) instead of failing the first read.
bool ExtractThread::driveReady()
{
    // Called at most once, at the first spin-up answer.
    DriveWait wait = waitForDrive(*job_.transport, *services_.clock, &cancel_, [this] {
        base::Message waiting;
        waiting.id = kMsgExtractWaitingForDrive;
        services_.progress.post(std::move(waiting));
        log(services_.texts.text(kTextWaitingForDrive), base::LogKind::Information);
    });
    if (wait == DriveWait::TimedOut)
        fail(services_.texts.format(kTextDriveNeverReady, static_cast<int>(kDriveReadyLimit.count())));
    return wait == DriveWait::Ready || wait == DriveWait::NotReady;
}

bool ExtractThread::enoughSpace()
{
    // Space for the whole rip as raw audio, whatever the output format: 330,000 blocks need
    // 776,160,000 bytes.
    const std::uint64_t needed = totalBlocks_ * disc::kFrameBytes;
    const std::optional<std::uint64_t> free = job_.freeSpace ? job_.freeSpace(job_.tempDir) : std::nullopt;
    // An unknown free space, with no query or a query without an answer, lets the rip go on; known
    // free space must exceed the need strictly.
    if (!free || *free > needed)
        return true;
    fail(services_.texts.format(kTextNoDiscSpace, job_.tempDir.c_str()));
    return false;
}

std::unique_ptr<WaveTrackFile> ExtractThread::openFile(const std::filesystem::path& part, const ExtractTrack& track,
                                                       std::string& error) const
{
    // WAVE files come from the job's opener and carry no tags; FLAC files are tagged from the
    // track, with the track total and CDDB ID only when the TOC is known.
    if (job_.format == TrackFormat::Wave)
        return job_.openWave(part, error);
    TrackTags tags;
    tags.title = track.title;
    tags.artist = track.artist;
    tags.album = track.album;
    tags.trackNumber = track.rowIndex + 1;
    if (job_.toc) {
        tags.trackTotal = job_.toc->trackCount();
        char id[16];
        // The CDDB ID as eight lower-case hex digits, zero-padded.
        std::snprintf(id, sizeof id, "%08x", cddbDisc(*job_.toc).discId);
        tags.cddbId = id;
    }
    tags.musicBrainzId = job_.context.musicBrainzId;
    return createFlacTrackFile(part, tags, job_.flacLevel, error);
}

// A hidden track exists when the TOC's first track is audio, starts after block 0 and is among the
// tracks taken; it covers blocks [0, first.lba). Example: a first track at block 3,000 gives 3,000
// hidden blocks with row -1, so number 0, titled through kTextTrackTitle with 0, and that track's
// artist and album.
std::optional<ExtractTrack> ExtractThread::hiddenTrack() const
{
    if (!job_.toc || job_.toc->tracks.empty() || job_.toc->tracks.front().isData())
        return std::nullopt;
    const TocDescriptor& first = job_.toc->tracks.front();
    const bool takesFirst = std::any_of(job_.tracks.begin(), job_.tracks.end(),
                                        [&](const ExtractTrack& t) { return t.startBlock == first.lba; });
    if (first.lba == 0 || !takesFirst)
        return std::nullopt;
    // Always found: takesFirst checked the same condition.
    const ExtractTrack& one = *std::find_if(job_.tracks.begin(), job_.tracks.end(),
                                            [&](const ExtractTrack& t) { return t.startBlock == first.lba; });
    return ExtractTrack{-1, 0, first.lba, services_.texts.format(kTextTrackTitle, 0), one.artist, one.album, {}};
}

ExtractThread::Outcome ExtractThread::extractTrack(VerifiedBlockReader& reader, const ExtractTrack& track,
                                                   const std::filesystem::path& path, RipTrackReport& report,
                                                   bool keepSilence)
{
    const base::TextLookup& texts = services_.texts;
    // Audio goes to a part file; only a finished, renamed file takes path's name, so a failed or
    // cancelled track never leaves a file under it.
    const std::filesystem::path part = partPath(path);
    std::string reason;
    std::unique_ptr<WaveTrackFile> file = openFile(part, track, reason);
    if (!file) {
        log(texts.format(kTextCannotCreateFileNamed, path.c_str(), reason.c_str()), base::LogKind::Error);
        report.error = texts.text(kTextCannotCreateFile);
        return fail(report.error);
    }
    bool silent = true;
    Outcome outcome = readTrack(reader, track, *file, path, report, silent);
    // Checked before finish, so an all-silent hidden track is dropped without being finished.
    if (outcome == Outcome::Done && silent && !keepSilence) {
        // Nothing but silence before track 1: no track 00.
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return Outcome::Done;
    }
    const int writeFailed = job_.format == TrackFormat::Flac ? kTextFlacWriteFailed : kTextWaveWriteFailed;
    // finish runs only after a complete read; its error text goes into the report.
    if (outcome == Outcome::Done && !file->finish()) {
        report.error = texts.format(writeFailed, path.c_str(), file->error().c_str());
        outcome = fail(report.error);
    }
    // The file is released before the part is renamed or removed.
    file.reset();
    if (outcome == Outcome::Done && !publishPart(part, path, reason)) {
        report.error = texts.format(kTextRenameFailed, part.c_str(), reason.c_str());
        outcome = fail(report.error);
    }
    // Any failure or cancel deletes the part.
    if (outcome != Outcome::Done) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return outcome;
    }

    // Set only once the file is in place: run and writeReport count a track as written by this
    // field.
    report.file = path.filename().string();
    const unsigned checksum = report.crc32;
    // Secure rips also log how many runs had to be read again.
    log(job_.secure ? texts.format(kTextTrackChecksumSecure, report.number, path.c_str(), checksum, report.rereadRuns)
                    : texts.format(kTextTrackChecksum, report.number, path.c_str(), checksum),
        base::LogKind::Information);
    // Without a main window the file is written but not queued.
    if (services_.mainWindow) {
        base::Message done;
        done.id = layout::kMsgQueueExtractedFile;
        done.payload = layout::AddRequest{path.string(), track.artist, track.album, true, layout::AddOrigin::Extraction};
        services_.mainWindow->post(std::move(done));
    }
    return Outcome::Done;
}

// Reads the blocks under the track's window (the read offset may reach into
// the neighbouring blocks) batch by batch and appends the window's part of
// each; what lies before the disc's start or beyond its end is silence.
ExtractThread::Outcome ExtractThread::readTrack(VerifiedBlockReader& reader, const ExtractTrack& track,
                                                WaveTrackFile& file, const std::filesystem::path& path,
                                                RipTrackReport& report, bool& silent)
{
    const base::TextLookup& texts = services_.texts;
    const int number = track.rowIndex + 1;
    const int writeFailed = job_.format == TrackFormat::Flac ? kTextFlacWriteFailed : kTextWaveWriteFailed;
    const SampleWindow window = windowOf(track, job_.readOffset);
    const std::int64_t discBytes = std::int64_t{job_.discEnd()} * kFrameBytes;
    // The blocks under the window, clamped to [0, discEnd]. Example: blocks [1000, 2000) with
    // offset +30 give bytes [2,352,120, 4,704,120), so blocks 1000 to 2000 are read, one more than
    // the track; a negative window start clamps to block 0.
    const auto firstBlock = static_cast<std::uint32_t>(std::clamp<std::int64_t>(floorDiv(window.from, kFrameBytes), 0, job_.discEnd()));
    const auto endBlock = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(floorDiv(window.to + kFrameBytes - 1, kFrameBytes), 0, job_.discEnd()));

    // Checksums are taken only for a track whose start block is one of the AccurateRip disc's
    // track starts; the summer gets the track's sample count and its place among those tracks.
    std::optional<AccurateRipSummer> summer;
    if (disc_) {
        const auto at = std::find(disc_->trackStarts.begin(), disc_->trackStarts.end(), track.startBlock);
        if (at != disc_->trackStarts.end())
            summer.emplace(std::uint64_t{track.blocks()} * kSamplesPerFrame,
                           trackPlace(static_cast<std::size_t>(at - disc_->trackStarts.begin()),
                                      disc_->trackStarts.size()));
    }
    // zlib's starting CRC-32; the CRC covers every appended byte, silence included.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    std::int64_t written = 0;
    std::uint64_t blocksReported = 0;
    // Writes one piece and updates everything that depends on the written audio. silent stays true
    // only while every byte so far is zero. Progress goes in whole blocks: 3,000 bytes report 1
    // block, 2,000 more bring the total to 2 and report 1 more.
    auto append = [&](std::span<const std::uint8_t> audio) {
        if (!file.append(audio)) {
            report.error = texts.format(writeFailed, path.c_str(), file.error().c_str());
            return false;
        }
        crc = ::crc32(crc, audio.data(), static_cast<uInt>(audio.size()));
        if (silent)
            silent = std::all_of(audio.begin(), audio.end(), [](std::uint8_t b) { return b == 0; });
        if (summer)
            summer->add(audio);
        written += static_cast<std::int64_t>(audio.size());
        const auto blocks = static_cast<std::uint64_t>(written / kFrameBytes);
        progress(blocks - blocksReported);
        blocksReported = blocks;
        return true;
    };
    // Appends that many zero bytes; a count of zero or less appends nothing and succeeds.
    auto silence = [&](std::int64_t bytes) {
        return bytes <= 0 || append(std::vector<std::uint8_t>(static_cast<std::size_t>(bytes), 0));
    };
    // Logs the failed run with the reader's last sense, adds a note when the kernel refused the
    // command, and fails the track.
    auto readFailed = [&](VerifiedBlockReader::Run run) {
        log(texts.format(kTextReadFailed, number, static_cast<int>(run.blocks), static_cast<unsigned>(run.lba),
                         senseText(*job_.transport).c_str()),
            base::LogKind::Error);
        // Only explains the failure; the track has failed either way.
        if (job_.transport->readRefusedByKernel())
            log(texts.text(kTextVendorReadNotPermitted), base::LogKind::Error);
        report.error = texts.text(kTextRipError);
        return fail(report.error);
    };

    // Leading silence for the part of the window before block 0: a window starting at -120 gets
    // 120 zero bytes, and a window wholly before 0 gets to − from.
    if (!silence(std::min<std::int64_t>(window.to, 0) - window.from))
        return fail(report.error);
    if (firstBlock < endBlock) {
        // The reader settles on the area before the track; the data is not kept.
        const std::uint32_t warmUp = firstBlock >= kWarmUpBlocks ? firstBlock - kWarmUpBlocks : 0;
        if (reader.warmUp(warmUp, kWarmUpBlocks) != VerifiedBlockReader::Result::Read)
            return readFailed({warmUp, kWarmUpBlocks});
    }
    // So the count in the report covers this track only.
    reader.resetRereadRuns();
    for (std::uint32_t lba = firstBlock; lba < endBlock;) {
        if (cancel_.isSet())
            return Outcome::Cancelled;
        // The reader's batch size, cut at endBlock.
        const std::uint32_t blocks = std::min(reader.batchBlocks(), endBlock - lba);
        switch (reader.read(lba, blocks)) {
        case VerifiedBlockReader::Result::Cancelled:
            return Outcome::Cancelled;
        case VerifiedBlockReader::Result::Failed:
            return readFailed(reader.failedRun());
        // Secure reads that never matched within kMaxSecureReads attempts.
        case VerifiedBlockReader::Result::Disagreed:
            log(texts.format(kTextReadsDisagree, number, kMaxSecureReads,
                             static_cast<unsigned>(reader.disagreeingBlock())),
                base::LogKind::Error);
            report.error = texts.text(kTextRipError);
            return fail(report.error);
        case VerifiedBlockReader::Result::Read:
            break;
        }
        // The part of the batch inside the window. Example: a batch at lba 1000 with window start
        // 2,352,120 skips its first 120 bytes.
        const std::int64_t from = std::max(window.from, std::int64_t{lba} * kFrameBytes);
        const std::int64_t to = std::min(window.to, std::int64_t{lba + blocks} * kFrameBytes);
        if (to > from
            && !append(reader.audio().subspan(static_cast<std::size_t>(from - std::int64_t{lba} * kFrameBytes),
                                              static_cast<std::size_t>(to - from))))
            return fail(report.error);
        lba += blocks;
    }
    // Trailing silence for the part of the window past the disc's end; a window wholly past the
    // end is all silence.
    if (!silence(window.to - std::max(window.from, discBytes)))
        return fail(report.error);
    // The CRC, reread count and checksums are stored only after the whole window was written.
    report.crc32 = static_cast<std::uint32_t>(crc);
    report.rereadRuns = reader.rereadRuns();
    if (summer)
        report.checksums = summer->result();
    return Outcome::Done;
}

// With AccurateRip off nothing is looked up or posted. Found and NotInDatabase answers both allow
// judging; any other answer leaves every track unjudged with its problem noted. kMsgRipVerified
// goes out with the summary whenever AccurateRip is on.
void ExtractThread::verify(std::vector<RipTrackReport>& reports, RipReport& rip)
{
    if (!job_.accurateRip)
        return;
    const base::TextLookup& texts = services_.texts;
    RipSummary summary;
    // Lines noted here end up both in the log and in the rip report.
    auto note = [&](const std::string& line, base::LogKind kind) {
        rip.accurateRipLines.push_back(line);
        log(line, kind);
    };
    if (!disc_) {
        summary.problem = texts.text(kTextAccurateRipWithout);
        note(summary.problem, base::LogKind::Error);
    } else {
        log(texts.text(kTextAccurateRipLookingUp), base::LogKind::Information);
        const AccurateRipLookup lookup = fetchAccurateRipRecord(job_.accurateRipServer, *disc_, &cancel_);
        using O = AccurateRipLookup::Outcome;
        switch (lookup.outcome) {
        case O::ServerError:
            summary.problem = texts.format(kTextAccurateRipServer, lookup.detail.c_str());
            break;
        case O::Unreadable:
            summary.problem = texts.text(kTextAccurateRipUnreadable);
            break;
        case O::TransportError:
            summary.problem = texts.format(kTextAccurateRipTransport, lookup.detail.c_str(), lookup.code);
            break;
        case O::Cancelled:
            summary.problem = texts.text(kTextUserCanceled);
            break;
        case O::Found:
        case O::NotInDatabase:
            summary.verified = true;
            break;
        }
        if (!summary.problem.empty())
            note(summary.problem, base::LogKind::Error);
        for (RipTrackReport& r : reports) {
            // Reports without checksums are left unjudged.
            if (!summary.verified || !r.checksums)
                continue;
            const auto at = std::find(disc_->trackStarts.begin(), disc_->trackStarts.end(), r.startBlock);
            const auto index = static_cast<std::size_t>(at - disc_->trackStarts.begin());
            r.verdict = judgeTrack(lookup.entries, *disc_, index, *r.checksums);
            const bool mismatch = r.verdict->status == AccurateRipStatus::Mismatch;
            log(verdictText(texts, r.number, *r.verdict), mismatch ? base::LogKind::Error : base::LogKind::Information);
            switch (r.verdict->status) {
            case AccurateRipStatus::Accurate:
                ++summary.accurate;
                break;
            case AccurateRipStatus::Mismatch:
                ++summary.mismatched;
                break;
            case AccurateRipStatus::NotInDatabase:
                ++summary.notInDatabase;
                break;
            }
        }
        // The total is every report, judged or not.
        if (summary.verified)
            note(texts.format(kTextAccurateRipSummary, summary.accurate, static_cast<int>(reports.size()),
                              summary.mismatched, summary.notInDatabase),
                 summary.mismatched > 0 ? base::LogKind::Error : base::LogKind::Information);
    }
    base::Message m;
    m.id = kMsgRipVerified;
    m.payload = summary;
    services_.progress.post(std::move(m));
}

// Written only when the job asks; the disc extras are read from the drive at this point, after the
// tracks.
void ExtractThread::writeReport(const std::filesystem::path& folder, RipReport& rip, bool succeeded)
{
    if (!job_.writeReport)
        return;
    const base::TextLookup& texts = services_.texts;
    rip.program = cddbClientText();
    rip.drive = job_.context.drive;
    rip.readOffset = job_.readOffset;
    rip.secure = job_.secure;
    rip.cacheKilobytes = job_.cacheKilobytes;
    rip.format = job_.format == TrackFormat::Flac ? "FLAC" : "WAVE";
    if (!job_.tracks.empty()) {
        rip.artist = job_.tracks.front().artist;
        rip.album = job_.tracks.front().album;
    }
    rip.toc = job_.toc;
    if (job_.toc && job_.transport)
        rip.extras = readDiscExtras(*job_.transport, *job_.toc);
    if (job_.toc)
        rip.cddbId = cddbDisc(*job_.toc).discId;
    rip.musicBrainzId = job_.context.musicBrainzId;
    // Counts tracks whose files were published, against the tracks the job asked for.
    const int written = static_cast<int>(
        std::count_if(rip.tracks.begin(), rip.tracks.end(), [](const RipTrackReport& t) { return !t.file.empty(); }));
    rip.summary = texts.format(succeeded ? kTextLogDone : kTextLogFailed, written, static_cast<int>(job_.tracks.size()));

    std::string name = sanitisedTitle(rip.album, job_.replaceString);
    // An album that sanitises to nothing falls back to a name taken from discFolder's path for the
    // disc ID.
    if (name.empty())
        name = discFolder("", job_.discId).parent_path().filename().string();
    for (const auto& [extension, text] :
         {std::pair{".log", ripLogText(rip, texts)}, std::pair{".cue", ripCueText(rip)}}) {
        // The .log and .cue take their names from name through withExtension, as the track files
        // do; a failed write is logged with errno and does not stop the other file.
        const std::filesystem::path path = folder / withExtension(name + ".wav", extension);
        if (!base::writeFileDurably(path.string(), text))
            log(texts.format(kTextRipLogFailed, path.c_str(), std::strerror(errno)), base::LogKind::Error);
    }
}

// Adds to the running count and posts progress in per mille, rounded: 1 of 3 blocks gives (2,000 +
// 3) / 6 = 333, 2 of 3 gives 667. A total of 0 counts as 1, and lParam is the milliseconds since
// started_.
void ExtractThread::progress(std::uint64_t blocks)
{
    if (blocks == 0)
        return;
    blocksDone_ += blocks;
    const std::uint64_t total = std::max<std::uint64_t>(totalBlocks_, 1);
    base::Message m;
    m.id = kMsgExtractProgress;
    m.wParam = static_cast<std::int64_t>((blocksDone_ * 2000 + total) / (2 * total)); // rounded per mille
    m.lParam = (services_.clock->now() - started_).count();
    services_.progress.post(std::move(m));
}

// Posts the error text and returns Failed, so callers can return its result directly.
ExtractThread::Outcome ExtractThread::fail(const std::string& text)
{
    base::Message m;
    m.id = kMsgExtractError;
    m.text = text;
    services_.progress.post(std::move(m));
    return Outcome::Failed;
}

// Without a log sink the line is dropped.
void ExtractThread::log(const std::string& line, base::LogKind kind)
{
    if (services_.log)
        base::postLog(*services_.log, line, kind);
}

} // namespace cdimport
