#include "import/extract_thread.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <optional>
#include <system_error>

#include "base/durable_file.h"
#include "import/drive_ready_wait.h"
#include "import/import_messages.h"
#include "import/track_file_names.h"
#include "layout/add_request.h"
#include "layout/layout_messages.h"

namespace cdimport {

namespace {

constexpr std::uint32_t kWarmUpBlocks = 10;

// "03/11/05": the sense key, code and qualifier the reader last reported.
std::string senseText(const device::ScsiTransport& transport)
{
    std::array<std::uint8_t, device::kSenseLength> sense{};
    transport.GetSense(sense);
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X/%02X", sense[2] & 0x0F, sense[12], sense[13]);
    return text;
}

} // namespace

ExtractThread::ExtractThread(const ExtractJob& job, Services services, const base::ManualResetEvent& cancel)
    : job_(job), services_(std::move(services)), cancel_(cancel)
{
}

int ExtractThread::run()
{
    std::optional<AudioRunReader> reader;
    try {
        reader.emplace(*job_.transport, job_.secure);
    } catch (const std::bad_alloc&) {
        fail(services_.texts.text(kTextAllocError));
        return -1;
    }
    if (!driveReady())
        return -1;
    started_ = services_.clock->now();
    totalBlocks_ = job_.totalBlocks();
    if (!enoughSpace())
        return -1;
    const std::filesystem::path folder = discFolder(job_.tempDir, job_.discId);
    TrackFileNamer namer(job_.replaceString, services_.texts);
    for (const ExtractTrack& track : job_.tracks) {
        if (cancel_.isSet())
            return -1;
        base::Message started;
        started.id = kMsgExtractTrackStarted;
        started.text = track.title;
        started.lParam = track.rowIndex;
        services_.progress.post(std::move(started));
        std::error_code ignored; // a folder that cannot be made shows when the file is created
        std::filesystem::create_directories(folder, ignored);
        const std::string name = namer.fileName(track.title, track.rowIndex + 1);
        const std::optional<std::filesystem::path> path = pathInFolder(folder, name);
        if (!path) { // the namer never gives such a name; nothing is written outside the folder
            log(services_.texts.format(kTextCannotCreateFileNamed, (folder.string() + name).c_str(), ""),
                base::LogKind::Error);
            fail(services_.texts.text(kTextCannotCreateFile));
            return -1;
        }
        if (extractTrack(*reader, track, *path) != Outcome::Done)
            return -1;
    }
    base::Message finished;
    finished.id = kMsgExtractFinished;
    services_.progress.post(std::move(finished));
    return 0;
}

// A reader that has just been loaded spins the disc up first: wait for it
// (bounded, cancellable) instead of failing the first read.
bool ExtractThread::driveReady()
{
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
    const std::uint64_t needed = totalBlocks_ * disc::kFrameBytes;
    const std::optional<std::uint64_t> free = job_.freeSpace ? job_.freeSpace(job_.tempDir) : std::nullopt;
    if (!free || *free > needed)
        return true;
    fail(services_.texts.format(kTextNoDiscSpace, job_.tempDir.c_str()));
    return false;
}

ExtractThread::Outcome ExtractThread::extractTrack(AudioRunReader& reader, const ExtractTrack& track,
                                                   const std::filesystem::path& path)
{
    const base::TextLookup& texts = services_.texts;
    const int number = track.rowIndex + 1;
    std::string reason;
    std::unique_ptr<WaveTrackFile> file = job_.openWave(path, reason);
    if (!file) {
        log(texts.format(kTextCannotCreateFileNamed, path.c_str(), reason.c_str()), base::LogKind::Error);
        return fail(texts.text(kTextCannotCreateFile));
    }
    auto readFailed = [&](std::uint32_t lba, std::uint32_t blocks) {
        log(texts.format(kTextReadFailed, number, static_cast<int>(blocks), static_cast<unsigned>(lba),
                         senseText(*job_.transport).c_str()),
            base::LogKind::Error);
        if (job_.transport->readRefusedByKernel())
            log(texts.text(kTextVendorReadNotPermitted), base::LogKind::Error);
        return fail(texts.text(kTextRipError));
    };

    // The reader settles on the area before the track; the data is not kept.
    const std::uint32_t warmUp = track.startBlock >= kWarmUpBlocks ? track.startBlock - kWarmUpBlocks : 0;
    if (reader.warmUp(warmUp, kWarmUpBlocks) != AudioRunReader::Result::Read)
        return readFailed(warmUp, kWarmUpBlocks);

    reader.resetRereadRuns();
    uLong crc = ::crc32(0L, Z_NULL, 0);
    for (std::uint32_t lba = track.startBlock; lba < track.endBlock;) {
        if (cancel_.isSet())
            return Outcome::Cancelled;
        const std::uint32_t blocks = std::min(kBlocksPerRun, track.endBlock - lba);
        switch (reader.read(lba, blocks)) {
        case AudioRunReader::Result::Failed:
            return readFailed(lba, blocks);
        case AudioRunReader::Result::Disagreed:
            log(texts.format(kTextReadsDisagree, number, kMaxSecureReads,
                             static_cast<unsigned>(reader.disagreeingBlock())),
                base::LogKind::Error);
            return fail(texts.text(kTextRipError));
        case AudioRunReader::Result::Read:
            break;
        }
        const auto audio = reader.audio();
        if (!file->append(audio))
            return fail(texts.format(kTextWaveWriteFailed, path.c_str(), file->error().c_str()));
        crc = ::crc32(crc, audio.data(), static_cast<uInt>(audio.size()));
        lba += blocks;
        progress(blocks);
    }
    if (!file->finish())
        return fail(texts.format(kTextWaveWriteFailed, path.c_str(), file->error().c_str()));
    // The file's entry in its folder survives a crash only once the folder is synced.
    if (const base::WriteOutcome synced = base::syncFolderOf(path.string()); !synced)
        return fail(texts.format(kTextWaveWriteFailed, path.c_str(), synced.error.c_str()));

    const unsigned checksum = static_cast<unsigned>(crc);
    log(job_.secure ? texts.format(kTextTrackChecksumSecure, number, path.c_str(), checksum, reader.rereadRuns())
                    : texts.format(kTextTrackChecksum, number, path.c_str(), checksum),
        base::LogKind::Information);
    if (services_.mainWindow) {
        base::Message done;
        done.id = layout::kMsgQueueExtractedFile;
        done.payload = layout::AddRequest{path.string(), track.artist, track.album, true, layout::AddOrigin::Extraction};
        services_.mainWindow->post(std::move(done));
    }
    return Outcome::Done;
}

void ExtractThread::progress(std::uint64_t blocks)
{
    blocksDone_ += blocks;
    const std::uint64_t total = std::max<std::uint64_t>(totalBlocks_, 1);
    base::Message m;
    m.id = kMsgExtractProgress;
    m.wParam = static_cast<std::int64_t>((blocksDone_ * 2000 + total) / (2 * total)); // rounded per mille
    m.lParam = (services_.clock->now() - started_).count();
    services_.progress.post(std::move(m));
}

ExtractThread::Outcome ExtractThread::fail(const std::string& text)
{
    base::Message m;
    m.id = kMsgExtractError;
    m.text = text;
    services_.progress.post(std::move(m));
    return Outcome::Failed;
}

void ExtractThread::log(const std::string& line, base::LogKind kind)
{
    if (services_.log)
        base::postLog(*services_.log, line, kind);
}

} // namespace cdimport
