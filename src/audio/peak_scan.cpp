#include "audio/peak_scan.h"

#include <vector>

#include "base/progress.h"
#include "audio/audio_messages.h"
#include "disc/cd_audio.h"
#include "audio/mp3_decode_stream.h"
#include "audio/producers.h"
#include "audio/read_only_file.h"
#include "audio/sound_file.h"
#include "audio/sound_file_info.h"
#include "audio/wave_file.h"

namespace audio {

namespace {

void postProgress(PeakScanJob& job)
{
    base::postProgress(job.notifier, kMsgNormalizeProgress, static_cast<std::int64_t>(job.workDone),
                       static_cast<std::int64_t>(job.workTotal));
}

std::optional<PeakDecision> fail(PeakScanJob& job, std::string text)
{
    postBurnError(job.notifier, std::move(text));
    job.stop.set();
    return std::nullopt;
}

} // namespace

std::optional<PeakDecision> scanWavePeak(const std::filesystem::path& path, PeakScanJob& job)
{
    const WaveLayout layout = readWaveLayout(path);
    if (layout.status != WaveStatus::Ok)
        return fail(job, waveFailureText(job.texts, burnTimeMessageId(layout.status), path, layout));
    if (layout.coding == WaveCoding::Decoded)
        return scanSoundFilePeak(path, job);
    const ReadOnlyFile file(path);
    if (!file.isOpen())
        return fail(job, job.texts.format(kTextCantOpenFile, path.c_str()));

    // Pieces run across chunk boundaries, as one stream of samples.
    std::vector<std::int16_t> piece(kWaveScanPieceBytes / 2);
    auto* bytes = reinterpret_cast<std::uint8_t*>(piece.data());
    PeakTracker peak;
    std::size_t filled = 0;
    std::uint64_t pieces = 0;
    auto scanPiece = [&] {
        peak.scan(std::span<const std::int16_t>(piece).first(filled / 2));
        job.workDone += filled;
        filled = 0;
        if (++pieces % 50 == 0)
            postProgress(job);
    };
    for (const WaveDataChunk& chunk : layout.dataChunks) {
        std::uint64_t offset = chunk.offset;
        std::uint64_t left = chunk.size;
        while (left > 0) {
            if (filled == 0 && job.stop.isSet())
                return std::nullopt;
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kWaveScanPieceBytes - filled));
            if (!file.readFully(bytes + filled, want, offset))
                return fail(job, job.texts.format(kTextWaveHeaderError, path.c_str()));
            filled += want;
            offset += want;
            left -= want;
            if (filled == kWaveScanPieceBytes)
                scanPiece();
        }
    }
    if (filled > 0) {
        if (job.stop.isSet())
            return std::nullopt;
        scanPiece();
    }
    return decidePeak(peak.smallest, peak.largest, job.settings);
}

std::optional<PeakDecision> scanMp3Peak(const std::filesystem::path& path, PeakScanJob& job)
{
    Mp3DecodeStream stream;
    const auto status = stream.open(path, job.mp3Watchdog);
    if (status != Mp3DecodeStream::Status::Ok)
        return fail(job, mp3FailureText(job.texts, messageFor(status), path));
    const std::size_t second = static_cast<std::size_t>(stream.info().sampleRate) * stream.info().channels;
    std::vector<std::int16_t> pcm;
    pcm.reserve(second + Mp3Decoder::kMaxFrameValues);
    PeakTracker peak;
    std::uint64_t pieces = 0;
    for (;;) {
        if (job.stop.isSet())
            return std::nullopt;
        const auto step = stream.decodeNext(pcm);
        if (step == Mp3DecodeStream::Step::End)
            break;
        if (step == Mp3DecodeStream::Step::ReadError || step == Mp3DecodeStream::Step::NoAudio)
            return fail(job, mp3FailureText(job.texts, kTextDecodeReadError, path));
        if (pcm.size() >= second) {
            peak.scan(std::span<const std::int16_t>(pcm).first(second));
            job.workDone += second * 2;
            pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(second));
            if (++pieces % 5 == 0)
                postProgress(job);
        }
    }
    peak.scan(pcm);
    job.workDone += pcm.size() * 2;
    postProgress(job);
    return decidePeak(peak.smallest, peak.largest, job.settings);
}

std::optional<PeakDecision> scanSoundFilePeak(const std::filesystem::path& path, PeakScanJob& job)
{
    SoundFile file(path);
    if (!file.ok())
        return fail(job, soundFileProblem(file, path, job.texts, ReportTime::BurnTime).text);
    const SoundFormat& format = file.format();
    const auto channels = static_cast<std::size_t>(format.channels);
    std::vector<std::int16_t> piece(std::size_t{format.sampleRate} * channels);
    PeakTracker peak;
    std::uint64_t pieces = 0;
    std::uint64_t frames = 0; // scanned so far, for the CD byte count
    std::uint64_t counted = 0;
    for (;;) {
        if (job.stop.isSet())
            return std::nullopt;
        const std::optional<std::size_t> got = file.read(piece);
        if (!got)
            return fail(job, job.texts.format(kTextSoundFileDecodeError, path.c_str()));
        if (*got == 0)
            break;
        peak.scan(std::span<const std::int16_t>(piece).first(*got * channels));
        // Progress in the bytes the track occupies on the disc.
        frames += *got;
        const std::uint64_t bytes = frames * disc::kBytesPerSecond / format.sampleRate;
        job.workDone += bytes - counted;
        counted = bytes;
        if (++pieces % 5 == 0)
            postProgress(job);
    }
    postProgress(job);
    return decidePeak(peak.smallest, peak.largest, job.settings);
}

std::optional<PeakDecision> scanPeak(FileType type, const std::filesystem::path& path, PeakScanJob& job)
{
    switch (type) {
    case FileType::Wave:
        return scanWavePeak(path, job);
    case FileType::Mp3:
        return scanMp3Peak(path, job);
    case FileType::Flac:
    case FileType::OggVorbis:
    case FileType::Opus:
    case FileType::Aiff:
        return scanSoundFilePeak(path, job);
    case FileType::None:
        break;
    }
    return fail(job, job.texts.format(kTextUnsupportedFormat, path.c_str()));
}

} // namespace audio
