#include "vdrive/disc_reader.h"

#include <algorithm>

#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

constexpr long long kBlock = static_cast<long long>(kAudioBlockBytes);

long long floorDiv(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Silent blocks of the image before the block.
long long silentBefore(const DiscImage& image, int lba)
{
    long long blocks = 0;
    for (const auto& span : image.silence)
        blocks += std::clamp(lba - span.lba, 0, span.blocks);
    return blocks;
}

const SilentSpan* silenceAt(const DiscImage& image, int lba)
{
    for (const auto& span : image.silence)
        if (lba >= span.lba && lba < span.lba + span.blocks)
            return &span;
    return nullptr;
}

// The first block after lba where a silent span starts, or the lead-out.
int nextSilenceOrEnd(const DiscImage& image, int lba)
{
    int next = image.layout.leadOut;
    for (const auto& span : image.silence)
        if (span.lba > lba)
            next = std::min(next, span.lba);
    return next;
}

} // namespace

long long fileFrameOf(const DiscImage& image, int lba)
{
    if (lba < image.firstReadableLba || lba >= image.layout.leadOut || silenceAt(image, lba))
        return -1;
    return lba - image.firstReadableLba - silentBefore(image, lba);
}

void DiscReader::close()
{
    in_.close();
    path_.clear();
}

bool DiscReader::readFile(const std::filesystem::path& file, long long offset, std::span<std::uint8_t> out)
{
    if (path_ != file || !in_.is_open()) {
        in_.close();
        in_.clear();
        in_.open(file, std::ios::binary);
        path_ = file;
    }
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(in_.gcount()) == out.size();
}

bool DiscReader::read(const DiscImage& image, long long from, std::span<std::uint8_t> out)
{
    long long end = from + static_cast<long long>(out.size());
    long long readableStart = static_cast<long long>(image.firstReadableLba) * kBlock;
    long long readableEnd = static_cast<long long>(image.layout.leadOut) * kBlock;
    for (long long pos = from; pos < end;) {
        int lba = static_cast<int>(floorDiv(pos, kBlock));
        long long runEnd;
        long long frame = fileFrameOf(image, lba);
        if (pos < readableStart) {
            runEnd = std::min(end, readableStart);
        } else if (pos >= readableEnd) {
            runEnd = end;
        } else if (const SilentSpan* silent = silenceAt(image, lba)) {
            runEnd = std::min(end, static_cast<long long>(silent->lba + silent->blocks) * kBlock);
        } else {
            // A run of the file, up to the next silence or the lead-out.
            runEnd = std::min(end, static_cast<long long>(nextSilenceOrEnd(image, lba)) * kBlock);
            auto piece = out.subspan(static_cast<std::size_t>(pos - from), static_cast<std::size_t>(runEnd - pos));
            if (!readFile(image.binFile, frame * kBlock + (pos - static_cast<long long>(lba) * kBlock), piece))
                return false;
            pos = runEnd;
            continue;
        }
        auto zeros = out.subspan(static_cast<std::size_t>(pos - from), static_cast<std::size_t>(runEnd - pos));
        std::fill(zeros.begin(), zeros.end(), std::uint8_t{0});
        pos = runEnd;
    }
    return true;
}

} // namespace vdrive
