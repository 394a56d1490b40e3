#include "audio/wave_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <span>
#include <system_error>

#include "audio/audio_messages.h"
#include "audio/resampler.h"
#include "base/byte_order.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::uint32_t kMinFormatBody = 14;
constexpr std::size_t kFormatRecordSize = 18;

bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id)
{
    for (std::size_t i = 0; i < id.size(); ++i)
        if (bytes[at + i] != static_cast<std::uint8_t>(id[i]))
            return false;
    return true;
}

// Reads up to buffer.size() bytes at offset; returns how many were read.
std::size_t readAt(std::ifstream& in, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in)
        return 0;
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    return static_cast<std::size_t>(in.gcount());
}

WaveFormat parseFormat(std::span<const std::uint8_t> r)
{
    WaveFormat f;
    f.formatTag = base::getLe16(r, 0);
    f.channels = base::getLe16(r, 2);
    f.sampleRate = base::getLe32(r, 4);
    f.avgBytesPerSecond = base::getLe32(r, 8);
    f.blockAlign = base::getLe16(r, 12);
    f.bitsPerSample = base::getLe16(r, 14);
    f.extraSize = base::getLe16(r, 16);
    return f;
}

// Reads and checks a "fmt " body; Ok when the format is acceptable.
WaveStatus readFormatChunk(std::ifstream& in, std::uint64_t bodyOffset, std::uint32_t bodySize, WaveFormat& format)
{
    if (bodySize < kMinFormatBody)
        return WaveStatus::FormatBodyTooSmall;
    std::array<std::uint8_t, kFormatRecordSize> record{};
    std::size_t wanted = std::min<std::size_t>(bodySize, record.size());
    if (readAt(in, bodyOffset, std::span(record).first(wanted)) != wanted)
        return WaveStatus::ShortFormatBody;
    format = parseFormat(record);
    if (format.bitsPerSample != 16)
        return WaveStatus::NotSixteenBits;
    if (format.channels == 0)
        return WaveStatus::NoChannels;
    if (format.channels > 2)
        return WaveStatus::TooManyChannels;
    if (!waveSampleRateSupported(format.sampleRate))
        return WaveStatus::UnsupportedRate;
    return WaveStatus::Ok;
}

WaveStatus walkChunks(std::ifstream& in, std::uint64_t fileSize, WaveLayout& layout)
{
    std::array<std::uint8_t, kHeaderSize> header{};
    if (readAt(in, 0, header) != header.size())
        return WaveStatus::ShortHeader;
    if (!hasId(header, 0, "RIFF") || !hasId(header, 8, "WAVE"))
        return WaveStatus::NotRiffWave;

    // Chunks are walked while the bytes consumed after "WAVE" are fewer than
    // the RIFF size less the four bytes of "WAVE" itself.
    const std::int64_t limit = static_cast<std::int64_t>(base::getLe32(header, 4)) - 4;
    bool formatSeen = false;
    std::uint64_t consumed = 0;
    while (static_cast<std::int64_t>(consumed) < limit) {
        const std::uint64_t chunkOffset = kHeaderSize + consumed;
        std::array<std::uint8_t, kChunkHeaderSize> chunk{};
        if (readAt(in, chunkOffset, chunk) != chunk.size())
            return WaveStatus::ShortHeader;
        const std::uint32_t bodySize = base::getLe32(chunk, 4);
        const std::uint64_t bodyOffset = chunkOffset + kChunkHeaderSize;

        if (hasId(chunk, 0, "fmt ")) {
            WaveStatus s = readFormatChunk(in, bodyOffset, bodySize, layout.format);
            if (s != WaveStatus::Ok)
                return s;
            formatSeen = true;
        } else if (hasId(chunk, 0, "data")) {
            // The samples are read at burn time; a body cut short by the end
            // of the file would fail only then, in the middle of a disc.
            if (bodyOffset + bodySize > fileSize)
                return WaveStatus::DataBeyondEnd;
            layout.dataChunks.push_back({bodyOffset, bodySize});
            layout.dataBytes += bodySize;
        }
        // An odd-sized body is followed by a pad byte that its size does
        // not count.
        consumed += kChunkHeaderSize + std::uint64_t{bodySize} + (bodySize & 1u);
    }
    return formatSeen ? WaveStatus::Ok : WaveStatus::NoFormatChunk;
}

std::string formatMessage(const base::TextLookup& texts, int id, const std::string& path, const WaveLayout& layout)
{
    if (id == kTextWaveTooManyChannels)
        return texts.format(id, path.c_str(), static_cast<int>(layout.format.channels));
    return texts.format(id, path.c_str());
}

} // namespace

bool waveSampleRateSupported(std::uint32_t sampleRate)
{
    if (sampleRate == 0)
        return true;
    return sampleRate <= kMaxWaveSampleRate
        && Resampler::canConvert(static_cast<double>(disc::kSampleRate) / sampleRate);
}

WaveLayout readWaveLayout(const std::filesystem::path& path)
{
    WaveLayout layout;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        layout.status = WaveStatus::CannotOpen;
        return layout;
    }
    std::ifstream in(path, std::ios::binary);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!in || ec) {
        layout.status = WaveStatus::CannotOpen;
        return layout;
    }
    layout.status = walkChunks(in, size, layout);
    return layout;
}

std::uint64_t cdByteLength(std::uint64_t dataBytes, bool stereo, std::uint32_t sampleRate)
{
    const double rate = sampleRate == 0 ? static_cast<double>(disc::kSampleRate) : static_cast<double>(sampleRate);
    const double stereoBytes = static_cast<double>(stereo ? dataBytes : dataBytes * 2);
    const double converted = stereoBytes * (static_cast<double>(disc::kSampleRate) / rate);
    // Far beyond any disc; keeps the conversion to an integer defined.
    constexpr double kCeiling = 9.0e18;
    const std::uint64_t audio = converted >= kCeiling ? static_cast<std::uint64_t>(kCeiling)
                                                      : static_cast<std::uint64_t>(converted);
    return (audio / disc::kBytesPerSecond + 1) * disc::kBytesPerSecond;
}

std::string titleFromPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

int inspectorMessageId(WaveStatus status)
{
    switch (status) {
    case WaveStatus::Ok:
        return 0;
    case WaveStatus::CannotOpen:
        return kTextCantOpenFileLine;
    case WaveStatus::ShortHeader:
    case WaveStatus::ShortFormatBody:
    case WaveStatus::DataBeyondEnd:
        return kTextReadFileError;
    case WaveStatus::NotRiffWave:
    case WaveStatus::FormatBodyTooSmall:
    case WaveStatus::NotSixteenBits:
    case WaveStatus::NoFormatChunk:
    case WaveStatus::NoChannels:
    case WaveStatus::UnsupportedRate:
        return kTextWaveNotSupported;
    case WaveStatus::TooManyChannels:
        return kTextWaveTooManyChannels;
    case WaveStatus::TooLong:
        return kTextWaveTooLong;
    }
    return kTextReadFileError;
}

int burnTimeMessageId(WaveStatus status)
{
    switch (status) {
    case WaveStatus::Ok:
        return 0;
    case WaveStatus::CannotOpen:
        return kTextCantOpenFile;
    case WaveStatus::ShortHeader:
    case WaveStatus::ShortFormatBody:
    case WaveStatus::FormatBodyTooSmall:
    case WaveStatus::DataBeyondEnd:
        return kTextWaveHeaderError;
    case WaveStatus::TooManyChannels:
        return kTextWaveTooManyChannels;
    case WaveStatus::NotRiffWave:
    case WaveStatus::NotSixteenBits:
    case WaveStatus::NoFormatChunk:
    case WaveStatus::NoChannels:
    case WaveStatus::UnsupportedRate:
    case WaveStatus::TooLong:
        return kTextWaveFormatError;
    }
    return kTextWaveFormatError;
}

WaveInspection inspectWaveFile(const std::filesystem::path& path, const base::TextLookup& texts)
{
    WaveInspection result;
    WaveInfo& info = result.info;
    info.layout = readWaveLayout(path);
    WaveLayout& layout = info.layout;

    if (layout.status == WaveStatus::Ok) {
        const std::uint64_t length = cdByteLength(layout.dataBytes, layout.stereo(), layout.format.sampleRate);
        if (length > std::numeric_limits<std::uint32_t>::max())
            layout.status = WaveStatus::TooLong;
        else
            info.byteLength = static_cast<std::uint32_t>(length);
    }
    if (layout.status != WaveStatus::Ok) {
        result.messageId = inspectorMessageId(layout.status);
        result.message = formatMessage(texts, result.messageId, path.string(), layout);
        return result;
    }

    info.title = titleFromPath(path.string());
    info.stereo = layout.stereo();
    info.sampleRate = layout.format.sampleRate;
    info.bitsPerSample = layout.format.bitsPerSample;
    info.formatDescription = texts.format(info.stereo ? kTextWaveStereoFormat : kTextWaveMonoFormat,
                                          static_cast<int>(info.sampleRate));
    return result;
}

} // namespace audio
