/*
 * Parses the RIFF, RF64 and Wave64 containers of a WAVE file into a WaveLayout, which holds the
 * format record and every data chunk. It then decides whether the samples are read directly
 * (16-bit PCM in RIFF) or decoded through libsndfile. inspectWaveFile builds track info from that
 * layout and hands decoded files to inspectSoundFile. Both paths take their whole-second length
 * from cdByteLength. Failure statuses map to message ids separately for add time and burn time,
 * and waveFailureText formats each id with the values it shows.
 */
#include "audio/wave_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <span>
#include <system_error>

#include "audio/audio_messages.h"
#include "audio/resampler.h"
#include "audio/sound_file_info.h"
#include "base/byte_order.h"
#include "disc/cd_audio.h"

namespace audio {

namespace {

// "RIFF" or "RF64", a 32-bit size and "WAVE": 4 + 4 + 4 bytes.
constexpr std::size_t kHeaderSize = 12;
// A 4-character identifier and a 32-bit body size.
constexpr std::size_t kChunkHeaderSize = 8;
// Tag, channels, rate, average bytes per second and block align: 2 + 2 + 4 + 4 + 2 = 14 bytes, the
// least a body may hold.
constexpr std::uint32_t kMinFormatBody = 14;
// The 16 bytes through bitsPerSample plus the 2-byte extraSize.
constexpr std::size_t kFormatRecordSize = 18;
// Through the end of the extensible part: the sub-format GUID ends at byte 40, and parseFormat
// reads its tag at 24 and its fixed tail at 26.
constexpr std::size_t kExtensibleRecordSize = 40;

// Wave64: every identifier is a GUID, every size 64 bits and counts the
// 24-byte chunk header; chunks start on 8-byte boundaries.
constexpr std::size_t kGuidSize = 16;
constexpr std::size_t kW64HeaderSize = 40;      // "riff" GUID, size, "wave" GUID
constexpr std::size_t kW64ChunkHeaderSize = 24; // GUID, size
using Guid = std::array<std::uint8_t, kGuidSize>;
constexpr Guid kW64Riff = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr Guid kW64Wave = {'w', 'a', 'v', 'e', 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr Guid kW64Fmt = {'f', 'm', 't', ' ', 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr Guid kW64Data = {'d', 'a', 't', 'a', 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

// The sub-format GUIDs of WAVE_FORMAT_EXTENSIBLE: a format tag in the first
// two bytes, then this fixed tail.
constexpr std::array<std::uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// An RF64 size field that says "see the ds64 chunk".
constexpr std::uint32_t kRf64SizeInDs64 = 0xFFFFFFFFu;
constexpr std::size_t kDs64Size = 24; // RIFF size, data size, sample count

// The span must hold at least at + id.size() bytes; the comparison does not check bounds.
bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id)
{
    for (std::size_t i = 0; i < id.size(); ++i)
        if (bytes[at + i] != static_cast<std::uint8_t>(id[i]))
            return false;
    return true;
}

// The span must hold at least at + 16 bytes.
bool hasGuid(std::span<const std::uint8_t> bytes, std::size_t at, const Guid& guid)
{
    return std::equal(guid.begin(), guid.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Little-endian: the low 32-bit half comes first.
std::uint64_t getLe64(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint64_t{base::getLe32(b, at)} | std::uint64_t{base::getLe32(b, at + 4)} << 32;
}

// Reads up to buffer.size() bytes at offset; returns how many were read.
std::size_t readAt(std::ifstream& in, std::uint64_t offset, std::span<std::uint8_t> buffer)
{
    // An earlier short read leaves eof and fail set, which would block this seek if the state were
    // not cleared.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in)
        return 0;
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    // gcount is the number of bytes actually read, which falls short at the end of the file.
    return static_cast<std::size_t>(in.gcount());
}

// r is always a zero-filled 40-byte record, so the extensible fields can be read even when the
// body was shorter.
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
    // When the extensible part was not read, its bytes are zero and fail the tail match, so
    // validBits and subFormat keep their defaults.
    if (f.formatTag == kWaveFormatExtensible
        && std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), r.begin() + 26)) {
        f.validBits = base::getLe16(r, 18);
        f.subFormat = base::getLe16(r, 24);
    }
    return f;
}

// Reads a "fmt " body: the format record, and the extensible part when the
// body holds it.
WaveStatus readFormatChunk(std::ifstream& in, std::uint64_t bodyOffset, std::uint64_t bodySize, WaveFormat& format)
{
    if (bodySize < kMinFormatBody)
        return WaveStatus::FormatBodyTooSmall;
    std::array<std::uint8_t, kExtensibleRecordSize> record{};
    // A body of 14 to 17 bytes reads only what it holds; the rest of the record stays zero, so
    // extraSize then reads as 0.
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(bodySize, kFormatRecordSize));
    if (readAt(in, bodyOffset, std::span(record).first(wanted)) != wanted)
        return WaveStatus::ShortFormatBody;
    // The extensible part is read only when the body holds all 40 bytes.
    if (base::getLe16(record, 0) == kWaveFormatExtensible && bodySize >= kExtensibleRecordSize) {
        wanted = kExtensibleRecordSize - kFormatRecordSize;
        if (readAt(in, bodyOffset + kFormatRecordSize, std::span(record).subspan(kFormatRecordSize)) != wanted)
            return WaveStatus::ShortFormatBody;
    }
    format = parseFormat(record);
    return WaveStatus::Ok;
}

// What the walk found in one chunk: the format record or a data body.
class ChunkCollector {
public:
    // Both walkers report to one collector, so all three containers record format and data the
    // same way.
    ChunkCollector(std::ifstream& in, std::uint64_t fileSize, WaveLayout& layout)
        : in_(in), fileSize_(fileSize), layout_(layout)
    {
    }

    WaveStatus format(std::uint64_t bodyOffset, std::uint64_t bodySize)
    {
        // A second "fmt " chunk overwrites the first; the last one read is the one used.
        formatSeen_ = true;
        return readFormatChunk(in_, bodyOffset, bodySize, layout_.format);
    }

    WaveStatus data(std::uint64_t bodyOffset, std::uint64_t bodySize)
    {
        // The samples are read at burn time; a body cut short by the end
        // of the file would fail only then, in the middle of a disc.
        if (bodyOffset > fileSize_ || bodySize > fileSize_ - bodyOffset)
            return WaveStatus::DataBeyondEnd;
        // Several data chunks are all kept in file order, and dataBytes is their total.
        layout_.dataChunks.push_back({bodyOffset, bodySize});
        layout_.dataBytes += bodySize;
        return WaveStatus::Ok;
    }

    // Only the format chunk is required: a file without data passes with dataBytes 0.
    WaveStatus end() const { return formatSeen_ ? WaveStatus::Ok : WaveStatus::NoFormatChunk; }

private:
    std::ifstream& in_;
    std::uint64_t fileSize_;
    WaveLayout& layout_;
    bool formatSeen_ = false;
};

// RIFF and RF64: 4-character identifiers and 32-bit sizes. Chunks are walked
// while the bytes consumed after "WAVE" are fewer than the RIFF size less
// the four bytes of "WAVE" itself. In RF64 the RIFF and data sizes come from
// the "ds64" chunk, which must come first.
WaveStatus walkRiffChunks(std::ifstream& in, std::span<const std::uint8_t> header, ChunkCollector& collector,
                          bool rf64)
{
    // The limit is signed, so a stated RIFF size under 4 (for example 2, giving -2) stops the walk
    // before its first chunk.
    std::int64_t limit = static_cast<std::int64_t>(base::getLe32(header, 4)) - 4;
    std::uint64_t rf64DataSize = 0;
    std::uint64_t consumed = 0;
    while (static_cast<std::int64_t>(consumed) < limit) {
        // Chunks follow the 12-byte header, so consumed counts from the byte after "WAVE".
        const std::uint64_t chunkOffset = kHeaderSize + consumed;
        std::array<std::uint8_t, kChunkHeaderSize> chunk{};
        if (readAt(in, chunkOffset, chunk) != chunk.size())
            return WaveStatus::ShortHeader;
        std::uint64_t bodySize = base::getLe32(chunk, 4);
        const std::uint64_t bodyOffset = chunkOffset + kChunkHeaderSize;

        // The 32-bit header size does not hold the RF64 size, so the limit comes from the ds64
        // chunk's 64-bit RIFF size.
        if (rf64 && consumed == 0) {
            std::array<std::uint8_t, kDs64Size> ds64{};
            if (!hasId(chunk, 0, "ds64") || bodySize < kDs64Size)
                return WaveStatus::NoDs64Chunk;
            if (readAt(in, bodyOffset, ds64) != ds64.size())
                return WaveStatus::ShortHeader;
            const std::uint64_t riffSize = getLe64(ds64, 0);
            // A 64-bit size beyond INT64_MAX is clamped so the conversion to the signed limit
            // stays defined.
            limit = riffSize > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(riffSize) - 4;
            rf64DataSize = getLe64(ds64, 8);
        } else if (hasId(chunk, 0, "fmt ")) {
            if (WaveStatus s = collector.format(bodyOffset, bodySize); s != WaveStatus::Ok)
                return s;
        } else if (hasId(chunk, 0, "data")) {
            // Only the all-ones marker defers to ds64; any other 32-bit data size is taken as
            // stated.
            if (rf64 && bodySize == kRf64SizeInDs64)
                bodySize = rf64DataSize;
            if (WaveStatus s = collector.data(bodyOffset, bodySize); s != WaveStatus::Ok)
                return s;
        }
        // An odd-sized body is followed by a pad byte that its size does
        // not count.
        consumed += kChunkHeaderSize + bodySize + (bodySize & 1u);
    }
    return collector.end();
}

// Wave64: chunks are walked while a whole chunk header fits within the
// size the header states.
WaveStatus walkWave64Chunks(std::ifstream& in, std::span<const std::uint8_t> header, ChunkCollector& collector)
{
    // The 64-bit size after the "riff" GUID counts the whole file, header included, which is why
    // offsets are compared with it directly.
    const std::uint64_t limit = getLe64(header, kGuidSize);
    std::uint64_t offset = kW64HeaderSize;
    // Written as a subtraction after offset < limit, so it cannot wrap.
    while (offset < limit && limit - offset >= kW64ChunkHeaderSize) {
        std::array<std::uint8_t, kW64ChunkHeaderSize> chunk{};
        if (readAt(in, offset, chunk) != chunk.size())
            return WaveStatus::ShortHeader;
        const std::uint64_t size = getLe64(chunk, kGuidSize);
        // A chunk smaller than its own header would never move the walk on.
        if (size < kW64ChunkHeaderSize || size > static_cast<std::uint64_t>(INT64_MAX))
            return WaveStatus::ShortHeader;
        const std::uint64_t bodyOffset = offset + kW64ChunkHeaderSize;
        const std::uint64_t bodySize = size - kW64ChunkHeaderSize;
        WaveStatus s = WaveStatus::Ok;
        if (hasGuid(chunk, 0, kW64Fmt))
            s = collector.format(bodyOffset, bodySize);
        else if (hasGuid(chunk, 0, kW64Data))
            s = collector.data(bodyOffset, bodySize);
        if (s != WaveStatus::Ok)
            return s;
        // Chunks start on 8-byte boundaries: a 30-byte chunk moves the walk on by 32.
        const std::uint64_t next = (size + 7) / 8 * 8;
        // A padded chunk that runs past the stated size ends the walk; what was collected so far
        // still decides the result.
        if (next > limit - offset)
            break;
        offset += next;
    }
    return collector.end();
}

WaveStatus walkChunks(std::ifstream& in, std::uint64_t fileSize, WaveLayout& layout)
{
    // Enough for the 40-byte Wave64 header; RIFF and RF64 need only the first 12.
    std::array<std::uint8_t, kW64HeaderSize> header{};
    const std::size_t got = readAt(in, 0, header);
    if (got < kHeaderSize)
        return WaveStatus::ShortHeader;
    ChunkCollector collector(in, fileSize, layout);
    if (hasId(header, 0, "RIFF") && hasId(header, 8, "WAVE")) {
        layout.container = WaveContainer::Riff;
        return walkRiffChunks(in, header, collector, false);
    }
    if (hasId(header, 0, "RF64") && hasId(header, 8, "WAVE")) {
        layout.container = WaveContainer::Rf64;
        return walkRiffChunks(in, header, collector, true);
    }
    // Wave64 needs the full 40 bytes, since its size and "wave" GUID follow the first GUID.
    if (hasGuid(header, 0, kW64Riff)) {
        if (got < kW64HeaderSize)
            return WaveStatus::ShortHeader;
        // The "wave" GUID sits after the 16-byte GUID and the 8-byte size, at byte 24.
        if (!hasGuid(header, kGuidSize + 8, kW64Wave))
            return WaveStatus::NotRiffWave;
        layout.container = WaveContainer::Wave64;
        return walkWave64Chunks(in, header, collector);
    }
    return WaveStatus::NotRiffWave;
}

// PCM of 8 to 32 bits or floating point of 32 or 64, in whole bytes per
// sample, with blocks of one sample per channel.
bool readableSamples(const WaveFormat& f)
{
    // Example: 20-bit stereo PCM in 3-byte samples needs blockAlign 2 × 3 = 6, and sampleBits()
    // must be between 1 and the container's 24 bits.
    const unsigned bits = f.bitsPerSample;
    const bool pcm = f.codingTag() == kWaveFormatPcm && bits >= 8 && bits <= 32;
    const bool floating = f.floatingPoint() && (bits == 32 || bits == 64);
    return (pcm || floating) && f.blockAlign == f.channels * ((bits + 7) / 8) && f.sampleBits() <= bits
        && f.sampleBits() > 0;
}

// Decides how the samples are read, or why they cannot be.
WaveStatus checkFormat(WaveLayout& layout)
{
    const WaveFormat& f = layout.format;
    // The order of the checks decides the message: a compressed six-channel file reports
    // Compressed, not TooManyChannels.
    if (f.channels == 0)
        return WaveStatus::NoChannels;
    const std::uint16_t tag = f.codingTag();
    if (tag != kWaveFormatPcm && tag != kWaveFormatFloat)
        return WaveStatus::Compressed;
    if (f.channels > 2)
        return WaveStatus::TooManyChannels;
    // 16-bit PCM in a RIFF file keeps its own reader, which has always taken
    // the record as it is.
    if (layout.container == WaveContainer::Riff && tag == kWaveFormatPcm && f.bitsPerSample == 16) {
        layout.coding = WaveCoding::Pcm16;
        // Only this path checks the rate here; decoded files are left to the libsndfile
        // inspection.
        return waveSampleRateSupported(f.sampleRate) ? WaveStatus::Ok : WaveStatus::UnsupportedRate;
    }
    layout.coding = WaveCoding::Decoded;
    // All other PCM and float files are decoded, provided their sample layout is one
    // readableSamples accepts.
    return readableSamples(f) ? WaveStatus::Ok : WaveStatus::DamagedFormat;
}

struct CodecName {
    std::uint16_t tag;
    const char* name;
};

// The codecs the compressed-file message can name; a tag missing here gets the unknown-codec
// message, which shows the number instead.
constexpr CodecName kCodecNames[] = {
    {0x0002, "Microsoft ADPCM"}, {0x0006, "A-law"},         {0x0007, "\u00b5-law"},
    {0x0011, "IMA ADPCM"},       {0x0031, "GSM 6.10"},      {0x0040, "G.721 ADPCM"},
    {0x0050, "MPEG"},            {0x0055, "MPEG Layer III"}, {0x00FF, "AAC"},
    {0x0161, "Windows Media Audio"}, {0x0162, "Windows Media Audio"}, {0x0163, "Windows Media Audio"},
    {0x1610, "AAC"},             {0x2000, "AC-3"},          {0x2001, "DTS"},
    {0xF1AC, "FLAC"},
};

} // namespace

bool waveSampleRateSupported(std::uint32_t sampleRate)
{
    // A rate of 0 passes, and cdByteLength treats 0 as 44,100 Hz.
    if (sampleRate == 0)
        return true;
    // The rate must be within kMaxWaveSampleRate and the linear Resampler must handle the ratio
    // 44,100 / rate.
    return sampleRate <= kMaxWaveSampleRate
        && Resampler::canConvert(static_cast<double>(disc::kSampleRate) / sampleRate);
}

WaveLayout readWaveLayout(const std::filesystem::path& path)
{
    WaveLayout layout;
    std::error_code ec;
    // The error_code overload does not throw; a missing path or a directory gives CannotOpen.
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
    // The format is checked only after a walk that returned Ok, when layout.format has been
    // filled.
    if (layout.status == WaveStatus::Ok)
        layout.status = checkFormat(layout);
    return layout;
}

const char* waveCodecName(std::uint16_t formatTag)
{
    for (const CodecName& codec : kCodecNames)
        if (codec.tag == formatTag)
            return codec.name;
    return nullptr;
}

// dataBytes are 16-bit sample bytes; mono counts double because it becomes stereo. Example:
// 192,000 bytes of stereo at 48,000 Hz scale by 44,100 / 48,000 to 176,400.
std::uint64_t cdByteLength(std::uint64_t dataBytes, bool stereo, std::uint32_t sampleRate)
{
    const double rate = sampleRate == 0 ? static_cast<double>(disc::kSampleRate) : static_cast<double>(sampleRate);
    const double stereoBytes = static_cast<double>(stereo ? dataBytes : dataBytes * 2);
    const double converted = stereoBytes * (static_cast<double>(disc::kSampleRate) / rate);
    // Far beyond any disc; keeps the conversion to an integer defined.
    constexpr double kCeiling = 9.0e18;
    const std::uint64_t audio = converted >= kCeiling ? static_cast<std::uint64_t>(kCeiling)
                                                      : static_cast<std::uint64_t>(converted);
    // A second is always added, even when the audio fills whole seconds: 176,400 bytes give
    // 352,800.
    return (audio / disc::kBytesPerSecond + 1) * disc::kBytesPerSecond;
}

// Only '/' separates directories. The last dot ends the title, so "a/b.c.flac" gives "b.c" and
// ".cue" gives an empty title.
std::string titleFromPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// The add-time mapping: several read and format failures share one general text.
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
    case WaveStatus::NoFormatChunk:
    case WaveStatus::NoChannels:
    case WaveStatus::UnsupportedRate:
        return kTextWaveNotSupported;
    case WaveStatus::TooManyChannels:
        return kTextWaveTooManyChannels;
    case WaveStatus::TooLong:
        return kTextWaveTooLong;
    case WaveStatus::NoDs64Chunk:
        return kTextWaveNoDs64;
    case WaveStatus::Compressed:
        return kTextWaveCompressed;
    case WaveStatus::DamagedFormat:
        return kTextWaveDamagedFormat;
    }
    // Reached only by a value outside the enumeration.
    return kTextReadFileError;
}

// The burn-time mapping gives most failures a header or format text. The four listed last reuse
// the add-time texts, which name the cause.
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
    case WaveStatus::NotRiffWave:
    case WaveStatus::NoFormatChunk:
    case WaveStatus::NoChannels:
    case WaveStatus::UnsupportedRate:
    case WaveStatus::TooLong:
        return kTextWaveFormatError;
    case WaveStatus::TooManyChannels:
    case WaveStatus::NoDs64Chunk:
    case WaveStatus::Compressed:
    case WaveStatus::DamagedFormat:
        // Texts that say what the file is and why it cannot be burned.
        return inspectorMessageId(status);
    }
    return kTextWaveFormatError;
}

namespace {

// The tag a compressed file names: its sub-format's, or the record's own.
std::uint16_t shownCodecTag(const WaveFormat& f)
{
    return f.codingTag() != 0 ? f.codingTag() : f.formatTag;
}

} // namespace

int waveMessageId(int id, const WaveLayout& layout)
{
    // A compressed file whose codec is not in kCodecNames switches to the message that shows the
    // tag number.
    if (id == kTextWaveCompressed && waveCodecName(shownCodecTag(layout.format)) == nullptr)
        return kTextWaveUnknownCodec;
    return id;
}

// The switch uses waveMessageId, so a compressed id whose codec is unknown is formatted as the
// unknown-codec message even when the caller passes the plain id.
std::string waveFailureText(const base::TextLookup& texts, int id, const std::filesystem::path& path,
                            const WaveLayout& layout)
{
    const char* name = path.c_str();
    const WaveFormat& f = layout.format;
    switch (waveMessageId(id, layout)) {
    case kTextWaveTooManyChannels:
        return texts.format(id, name, static_cast<int>(f.channels));
    case kTextWaveCompressed:
        // The name is not null here, since waveMessageId kept the compressed id only for a known
        // codec.
        return texts.format(kTextWaveCompressed, name, waveCodecName(shownCodecTag(f)));
    case kTextWaveUnknownCodec:
        return texts.format(kTextWaveUnknownCodec, name, static_cast<unsigned>(shownCodecTag(f)));
    case kTextWaveDamagedFormat:
        return texts.format(id, name, static_cast<int>(f.bitsPerSample), static_cast<int>(f.blockAlign),
                            static_cast<int>(f.channels));
    // The out-of-memory text takes no path.
    case kTextCantAllocMemory:
        return texts.text(id);
    default:
        return texts.format(id, name);
    }
}

namespace {

// "WAVE 24 bit 96000Hz Stereo", "WAVE 32 bit float 48000Hz Mono".
std::string decodedDescription(const base::TextLookup& texts, const WaveFormat& format, const SoundFileInfo& sound)
{
    const std::string channels = texts.text(sound.stereo ? kTextStereo : kTextMono);
    const int rate = static_cast<int>(sound.sampleRate);
    if (format.floatingPoint())
        return texts.format(kTextWaveFloatFormat, static_cast<int>(format.bitsPerSample), rate, channels.c_str());
    return texts.format(kTextWavePcmFormat, static_cast<int>(format.sampleBits()), rate, channels.c_str());
}

// A file libsndfile decodes is measured as the FLAC and AIFF files are: its
// sample count, its rate and its tags.
void inspectDecoded(const std::filesystem::path& path, const base::TextLookup& texts, WaveInspection& result)
{
    // libsndfile measures the decoded file; result.info.layout keeps what readWaveLayout found.
    SoundFileInspection sound = inspectSoundFile(path, texts);
    if (!sound.ok()) {
        result.messageId = sound.messageId;
        result.message = std::move(sound.message);
        return;
    }
    WaveInfo& info = result.info;
    SoundFileInfo& s = sound.info;
    // An empty tag title falls back to the file name without its extension.
    info.title = s.title.empty() ? titleFromPath(path.string()) : std::move(s.title);
    info.artist = std::move(s.artist);
    info.album = std::move(s.album);
    info.byteLength = s.byteLength;
    info.stereo = s.stereo;
    info.sampleRate = s.sampleRate;
    // The bit depth comes from the WAVE record, not from libsndfile.
    info.bitsPerSample = info.layout.format.sampleBits();
    info.formatDescription = decodedDescription(texts, info.layout.format, s);
}

} // namespace

WaveInspection inspectWaveFile(const std::filesystem::path& path, const base::TextLookup& texts)
{
    WaveInspection result;
    WaveInfo& info = result.info;
    info.layout = readWaveLayout(path);
    WaveLayout& layout = info.layout;

    // A decoded file takes its byte length from inspectSoundFile, not from dataBytes.
    if (layout.status == WaveStatus::Ok && layout.coding == WaveCoding::Decoded) {
        inspectDecoded(path, texts, result);
        return result;
    }
    if (layout.status == WaveStatus::Ok) {
        // The direct path sums every data chunk and scales it by the file's rate.
        const std::uint64_t length = cdByteLength(layout.dataBytes, layout.stereo(), layout.format.sampleRate);
        if (length > std::numeric_limits<std::uint32_t>::max())
            layout.status = WaveStatus::TooLong;
        else
            info.byteLength = static_cast<std::uint32_t>(length);
    }
    if (layout.status != WaveStatus::Ok) {
        // waveMessageId runs before the text is formatted, so messageId and the text always name
        // the same message.
        result.messageId = waveMessageId(inspectorMessageId(layout.status), layout);
        result.message = waveFailureText(texts, result.messageId, path, layout);
        return result;
    }

    // The direct path reads no tags: the title always comes from the file name.
    info.title = titleFromPath(path.string());
    info.stereo = layout.stereo();
    info.sampleRate = layout.format.sampleRate;
    info.bitsPerSample = layout.format.bitsPerSample;
    // These descriptions show only the rate, with separate texts for stereo and mono.
    info.formatDescription = texts.format(info.stereo ? kTextWaveStereoFormat : kTextWaveMonoFormat,
                                          static_cast<int>(info.sampleRate));
    return result;
}

} // namespace audio
