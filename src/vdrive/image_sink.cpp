#include "vdrive/image_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "vdrive/cue_text_writer.h"
#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

int createFile(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

constexpr std::size_t kBufferBytes = 256 * 1024;
// Written audio is handed to the disk in steps of this size while the
// session runs, so that the sync that ends it waits for the last step only.
constexpr std::uint64_t kWritebackBytes = 8 * 1024 * 1024;

constexpr std::size_t kSampleBytes = 4;
// Every 97th byte of a block inverted: an error small enough for a recorder
// to miss and large enough for any comparison to see.
constexpr std::size_t kFlawStride = 97;

} // namespace

ImageSink::ImageSink(std::filesystem::path base, bool withSubchannel, FileSync sync, RecordingFlaws flaws)
    : base_(std::move(base)), withSubchannel_(withSubchannel), sync_(std::move(sync)), flaws_(flaws)
{
    std::size_t shift = static_cast<std::size_t>(std::abs(flaws_.writeOffsetSamples)) * kSampleBytes;
    if (flaws_.writeOffsetSamples > 0)
        heldBack_.assign(shift, 0); // the zeros before the first sample sent
    else
        toDrop_ = shift;
}

std::unique_ptr<ImageSink> ImageSink::open(const std::filesystem::path& base, bool withSubchannel, FileSync sync,
                                           RecordingFlaws flaws)
{
    std::error_code ec;
    std::filesystem::create_directories(base.parent_path(), ec);
    std::unique_ptr<ImageSink> sink(new ImageSink(base, withSubchannel, std::move(sync), flaws));
    sink->bin_.fd = createFile(sink->withExtension(".bin", true));
    if (sink->bin_.fd < 0)
        return nullptr;
    if (withSubchannel) {
        sink->sub_.fd = createFile(sink->withExtension(".sub", true));
        if (sink->sub_.fd < 0)
            return nullptr;
    }
    return sink;
}

ImageSink::~ImageSink()
{
    if (!finished_)
        discard();
    closeFiles();
}

std::filesystem::path ImageSink::withExtension(const char* extension, bool part) const
{
    auto path = base_;
    path += extension;
    if (part)
        path += ".part";
    return path;
}

bool ImageSink::write(Output& out, std::span<const std::uint8_t> bytes)
{
    if (!writeAll(out.fd, bytes.data(), bytes.size()))
        return false;
    out.written += bytes.size();
    if (out.written - out.handedOver >= kWritebackBytes) {
        // Starts the write-out without waiting for it; a refusal only means
        // the final sync does all of it.
        ::sync_file_range(out.fd, static_cast<off_t>(out.handedOver), static_cast<off_t>(out.written - out.handedOver),
                          SYNC_FILE_RANGE_WRITE);
        out.handedOver = out.written;
    }
    return true;
}

bool ImageSink::flush(Output& out)
{
    bool ok = write(out, out.pending);
    out.pending.clear();
    return ok;
}

void ImageSink::append(Output& out, std::span<const std::uint8_t> bytes)
{
    bool large = bytes.size() >= kBufferBytes / 4;
    if (failed_)
        return;
    if ((large || out.pending.size() + bytes.size() > kBufferBytes) && !flush(out))
        failed_ = true;
    else if (large)
        failed_ = !write(out, bytes);
    else
        out.pending.insert(out.pending.end(), bytes.begin(), bytes.end());
}

void ImageSink::appendAudio(std::span<const std::uint8_t> sectors)
{
    std::size_t skip = std::min(sectors.size(), toDrop_ - dropped_);
    dropped_ += skip;
    sectors = sectors.subspan(skip);
    if (heldBack_.empty()) {
        record(sectors);
        return;
    }
    // Keep the last heldBack_.size() bytes back: they land after what follows.
    std::vector<std::uint8_t> stream(heldBack_);
    stream.insert(stream.end(), sectors.begin(), sectors.end());
    std::size_t keep = heldBack_.size();
    record(std::span<const std::uint8_t>(stream).first(stream.size() - keep));
    heldBack_.assign(stream.end() - static_cast<std::ptrdiff_t>(keep), stream.end());
}

void ImageSink::record(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    long long from = recorded_;
    recorded_ += static_cast<long long>(bytes.size());
    if (!flaws_.corruptBlock || *flaws_.corruptBlock < 0) {
        append(bin_, bytes);
        return;
    }
    long long blockStart = static_cast<long long>(*flaws_.corruptBlock) * static_cast<long long>(kAudioBlockBytes);
    long long blockEnd = blockStart + static_cast<long long>(kAudioBlockBytes);
    if (blockEnd <= from || blockStart >= recorded_) {
        append(bin_, bytes);
        return;
    }
    std::vector<std::uint8_t> flawed(bytes.begin(), bytes.end());
    for (long long at = std::max(from, blockStart); at < std::min(recorded_, blockEnd); ++at)
        if ((at - blockStart) % static_cast<long long>(kFlawStride) == 0)
            flawed[static_cast<std::size_t>(at - from)] = static_cast<std::uint8_t>(~flawed[static_cast<std::size_t>(at - from)]);
    append(bin_, flawed);
}

void ImageSink::finishProgramArea()
{
    // A positive offset loses what it still holds into the lead-out; a
    // negative one leaves as many zeros as it dropped at the start.
    heldBack_.clear();
    std::vector<std::uint8_t> zeros(std::exchange(dropped_, 0), 0);
    record(zeros);
}

void ImageSink::appendSubchannel(std::span<const std::uint8_t> sub96)
{
    append(sub_, sub96);
}

void ImageSink::closeFiles()
{
    closeFd(bin_.fd);
    closeFd(sub_.fd);
}

bool ImageSink::writeSyncedFile(const std::filesystem::path& path, std::string_view bytes)
{
    auto part = path;
    part += ".part";
    int fd = createFile(part);
    bool ok = fd >= 0 && writeAll(fd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
        && sync_(fd) == 0;
    closeFd(fd);
    std::error_code ec;
    if (ok)
        std::filesystem::rename(part, path, ec);
    if (!ok || ec)
        std::filesystem::remove(part, ec);
    return ok && !ec;
}

bool ImageSink::syncFolder()
{
    auto folder = base_.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && sync_(fd) == 0;
    closeFd(fd);
    return ok;
}

std::optional<std::filesystem::path> ImageSink::commit(const DiscLayout& layout, const std::vector<CdTextPack>& packs)
{
    finished_ = true;
    finishProgramArea();
    bool ok = !failed_ && flush(bin_) && sync_(bin_.fd) == 0
        && (!withSubchannel_ || (flush(sub_) && sync_(sub_.fd) == 0));
    closeFiles();
    std::error_code ec;
    std::vector<std::filesystem::path> placed;
    auto place = [&](const char* extension) {
        if (!ok)
            return;
        std::filesystem::rename(withExtension(extension, true), withExtension(extension, false), ec);
        ok = !ec;
        if (ok)
            placed.push_back(withExtension(extension, false));
    };
    place(".bin");
    if (withSubchannel_)
        place(".sub");
    std::string cdtName;
    if (ok && !packs.empty()) {
        std::string bytes;
        for (const auto& p : packs)
            bytes.append(reinterpret_cast<const char*>(p.data()), p.size());
        cdtName = withExtension(".cdt", false).filename().string();
        ok = writeSyncedFile(withExtension(".cdt", false), bytes);
        if (ok)
            placed.push_back(withExtension(".cdt", false));
    }
    auto cue = withExtension(".cue", false);
    ok = ok && writeSyncedFile(cue, cueText(layout, withExtension(".bin", false).filename().string(), cdtName));
    if (ok)
        placed.push_back(cue);
    ok = ok && syncFolder();
    if (ok)
        return cue;
    for (const auto& p : placed)
        std::filesystem::remove(p, ec);
    discard();
    return std::nullopt;
}

void ImageSink::discard()
{
    closeFiles();
    std::error_code ec;
    std::filesystem::remove(withExtension(".bin", true), ec);
    std::filesystem::remove(withExtension(".sub", true), ec);
    finished_ = true;
}

} // namespace vdrive
