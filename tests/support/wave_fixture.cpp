#include "support/wave_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/wave_writer.h"
#include "support/temp_dir.h"

namespace testsupport {

namespace {

void appendLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t bytesPerSample(const WaveSpec& spec)
{
    return (spec.bitsPerSample + 7u) / 8u;
}

} // namespace

std::int16_t patternSample(std::uint32_t frame, std::uint16_t channel)
{
    const std::uint32_t value = frame * 1237u + channel * 20011u + 17u;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string patternBytes(const WaveSpec& spec, std::uint32_t firstFrame, std::uint32_t frames)
{
    std::string out;
    out.reserve(std::size_t{frames} * spec.channels * bytesPerSample(spec));
    for (std::uint32_t f = firstFrame; f < firstFrame + frames; ++f) {
        for (std::uint16_t c = 0; c < spec.channels; ++c) {
            const std::int32_t sample = patternSample(f, c);
            switch (spec.bitsPerSample) {
            case 8:
                appendLe(out, static_cast<std::uint32_t>((sample >> 8) + 128), 1);
                break;
            case 24:
                appendLe(out, static_cast<std::uint32_t>(sample) << 8, 3);
                break;
            case 32:
                appendLe(out, static_cast<std::uint32_t>(sample) << 16, 4);
                break;
            default:
                appendLe(out, static_cast<std::uint32_t>(sample), 2);
                break;
            }
        }
    }
    return out;
}

std::string chunk(std::string_view id, std::string_view body, std::optional<std::uint32_t> statedSize)
{
    std::string out(id.substr(0, 4));
    out.resize(4, ' ');
    appendLe(out, statedSize.value_or(static_cast<std::uint32_t>(body.size())), 4);
    out += body;
    if (body.size() % 2 != 0)
        out += '\0';
    return out;
}

std::string formatBody(const WaveSpec& spec, std::size_t bodySize)
{
    const std::uint32_t blockAlign = spec.channels * bytesPerSample(spec);
    std::string body;
    appendLe(body, spec.formatTag, 2);
    appendLe(body, spec.channels, 2);
    appendLe(body, spec.sampleRate, 4);
    appendLe(body, spec.sampleRate * blockAlign, 4);
    appendLe(body, blockAlign, 2);
    appendLe(body, spec.bitsPerSample, 2);
    body.resize(std::max<std::size_t>(bodySize, body.size()), '\0');
    body.resize(bodySize);
    return body;
}

std::string riffFile(std::string_view chunks, std::optional<std::uint32_t> riffSize)
{
    std::string out = "RIFF";
    appendLe(out, riffSize.value_or(static_cast<std::uint32_t>(4 + chunks.size())), 4);
    out += "WAVE";
    out += chunks;
    return out;
}

std::string waveFileBytes(const WaveSpec& spec)
{
    const std::string samples = patternBytes(spec, 0, spec.frames);
    if (spec.formatTag != 1)
        return riffFile(chunk("fmt ", formatBody(spec)) + chunk("data", samples));
    const auto header = audio::waveHeader({spec.sampleRate, spec.channels, spec.bitsPerSample},
                                          static_cast<std::uint32_t>(samples.size()));
    return std::string(header.begin(), header.end()) + samples;
}

void writeWaveFile(const std::filesystem::path& path, const WaveSpec& spec)
{
    writeFile(path, waveFileBytes(spec));
}

std::vector<std::int16_t> stereoSine(double peakDb, double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    const double peak = std::pow(10.0, peakDb / 20.0) * 32767;
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(
            std::lround(peak * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 44100)));
    return out;
}

void writeSineWaveFile(const std::filesystem::path& path, double peakDb, double seconds)
{
    const std::vector<std::int16_t> samples = stereoSine(peakDb, seconds);
    std::string bytes;
    for (const std::int16_t s : samples)
        appendLe(bytes, static_cast<std::uint16_t>(s), 2);
    writeFile(path, riffFile(chunk("fmt ", formatBody({44100, 2, 16, 0})) + chunk("data", bytes)));
}

} // namespace testsupport
