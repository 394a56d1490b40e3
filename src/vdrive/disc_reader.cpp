#include "vdrive/disc_reader.h"

#include <algorithm>

#include "vdrive/decoded_audio_file.h"
#include "vdrive/disc_time.h"

namespace vdrive {

namespace {

constexpr long long kBlock = static_cast<long long>(kAudioBlockBytes);

} // namespace

std::vector<ImageSegment> segmentsOf(const DiscImage& image)
{
    if (!image.segments.empty() || image.layout.leadOut <= image.firstReadableLba)
        return image.segments;
    return {ImageSegment{image.firstReadableLba, image.layout.leadOut - image.firstReadableLba, -1, 0}};
}

DiscReader::DiscReader() = default;
DiscReader::~DiscReader() = default;

void DiscReader::close()
{
    in_.close();
    rawPath_.clear();
    decoded_.reset();
}

bool DiscReader::readRaw(const AudioSource& source, long long offset, std::span<std::uint8_t> out)
{
    if (rawPath_ != source.file || !in_.is_open()) {
        in_.close();
        in_.clear();
        in_.open(source.file, std::ios::binary);
        rawPath_ = source.file;
    }
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // The file must still hold what it held when the disc was loaded.
    long long expected = std::clamp(source.blocks * kBlock - offset, 0LL, static_cast<long long>(out.size()));
    if (in_.gcount() < expected)
        return false;
    if (source.kind == AudioFileKind::Motorola)
        for (std::size_t i = 0; i + 1 < out.size(); i += 2)
            std::swap(out[i], out[i + 1]);
    return true;
}

bool DiscReader::readSource(const AudioSource& source, long long offset, std::span<std::uint8_t> out)
{
    if (source.kind != AudioFileKind::Decoded)
        return readRaw(source, offset, out);
    if (!decoded_ || decoded_->path() != source.file)
        decoded_ = DecodedAudioFile::open(source.file);
    return decoded_ && decoded_->read(offset, out);
}

bool DiscReader::read(const DiscImage& image, long long from, std::span<std::uint8_t> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    long long end = from + static_cast<long long>(out.size());
    AudioSource single{image.binFile, AudioFileKind::Binary, image.layout.leadOut - image.firstReadableLba};
    for (const ImageSegment& segment : segmentsOf(image)) {
        long long segmentStart = static_cast<long long>(segment.lba) * kBlock;
        long long segmentEnd = segmentStart + static_cast<long long>(segment.blocks) * kBlock;
        long long start = std::max(from, segmentStart);
        long long stop = std::min(end, segmentEnd);
        if (start >= stop || segment.source < -1)
            continue;
        if (segment.source == -1 && !image.segments.empty())
            continue; // silence: already zeros
        const AudioSource& source =
            image.segments.empty() ? single : image.sources.at(static_cast<std::size_t>(segment.source));
        long long offset = segment.block * kBlock + (start - segmentStart);
        auto piece = out.subspan(static_cast<std::size_t>(start - from), static_cast<std::size_t>(stop - start));
        if (!readSource(source, offset, piece))
            return false;
    }
    return true;
}

} // namespace vdrive
