#include "vdrive/decoded_audio_file.h"

#include <algorithm>
#include <vector>

#include <sndfile.h>

namespace vdrive {

namespace {

constexpr int kCdRate = 44100;
constexpr int kCdChannels = 2;
constexpr long long kSampleBytes = 4;

struct Closer {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFile = std::unique_ptr<SNDFILE, Closer>;

SndFile openFile(const std::filesystem::path& file, SF_INFO& info)
{
    info = SF_INFO{};
    return SndFile(sf_open(file.c_str(), SFM_READ, &info));
}

} // namespace

struct DecodedAudioFile::Handle {
    SndFile file;
    long long samples = 0;
    long long position = 0; // the next sample frame sf_readf_short gives
};

DecodedAudioFile::Probe DecodedAudioFile::probe(const std::filesystem::path& file)
{
    SF_INFO info;
    SndFile handle = openFile(file, info);
    Probe probe;
    if (!handle) {
        probe.problem = sf_strerror(nullptr);
        return probe;
    }
    int subtype = info.format & SF_FORMAT_SUBMASK;
    if (info.samplerate != kCdRate || info.channels != kCdChannels || subtype != SF_FORMAT_PCM_16)
        probe.problem = std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate)
            + " Hz, not 16-bit 44,100 Hz stereo";
    probe.samples = info.frames;
    return probe;
}

DecodedAudioFile::DecodedAudioFile(std::filesystem::path path, std::unique_ptr<Handle> handle)
    : path_(std::move(path)), handle_(std::move(handle))
{
}

DecodedAudioFile::~DecodedAudioFile() = default;

std::unique_ptr<DecodedAudioFile> DecodedAudioFile::open(const std::filesystem::path& file)
{
    SF_INFO info;
    auto handle = std::make_unique<Handle>();
    handle->file = openFile(file, info);
    if (!handle->file || info.channels != kCdChannels)
        return nullptr;
    handle->samples = info.frames;
    return std::unique_ptr<DecodedAudioFile>(new DecodedAudioFile(file, std::move(handle)));
}

bool DecodedAudioFile::read(long long offset, std::span<std::uint8_t> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    long long first = offset / kSampleBytes;
    long long count = static_cast<long long>(out.size()) / kSampleBytes;
    long long available = std::clamp(handle_->samples - first, 0LL, count);
    if (available == 0)
        return true;
    if (handle_->position != first) {
        if (sf_seek(handle_->file.get(), first, SEEK_SET) != first)
            return false;
        handle_->position = first;
    }
    std::vector<short> samples(static_cast<std::size_t>(available) * kCdChannels);
    sf_count_t got = sf_readf_short(handle_->file.get(), samples.data(), available);
    handle_->position += got;
    if (got != available)
        return false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto value = static_cast<std::uint16_t>(samples[i]);
        out[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return true;
}

} // namespace vdrive
