#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_messages.h"
#include "base/text_lookup.h"

// Reading the structure of a WAVE file (RIFF, RF64 or Wave64): the format
// record and where the samples are. A file is measured by walking its chunk
// headers; the samples themselves are never read here.
//
// 16-bit PCM in a RIFF file is read directly. Every other PCM or
// floating-point WAVE (8, 20, 24 and 32 bits, float, RF64 and Wave64) is
// decoded through libsndfile like a FLAC or AIFF file: exact length from its
// sample count, TPDF dither down to 16 bits. Compressed codecs are refused.
namespace audio {

// Highest sample rate a producer converts to 44,100 Hz.
inline constexpr std::uint32_t kMaxWaveSampleRate = 768000;

// True for the sample rates a producer converts: 0 (taken as 44,100 Hz) and
// the rates from the converter's lowest up to kMaxWaveSampleRate.
bool waveSampleRateSupported(std::uint32_t sampleRate);

// What the walk found wrong with a file. The add-time inspector and the
// burn-time producer report the same conditions with different messages.
enum class WaveStatus {
    Ok,
    CannotOpen,        // missing, unreadable or not a regular file
    ShortHeader,       // fewer than 12 header bytes, or a short chunk header
    ShortFormatBody,   // the file ends inside the "fmt " body
    NotRiffWave,       // neither a RIFF/WAVE, an RF64/WAVE nor a Wave64 header
    FormatBodyTooSmall, // "fmt " body shorter than 14 bytes
    NoFormatChunk,     // no "fmt " chunk at all
    NoDs64Chunk,       // an RF64 file whose sizes chunk is missing
    Compressed,        // a codec other than PCM and floating point (ADPCM, MP3, ...)
    DamagedFormat,     // bits, block size and channels that describe no readable samples
    NoChannels,        // a channel count of 0
    TooManyChannels,   // more than two channels
    UnsupportedRate,   // a sample rate the producer cannot convert
    DataBeyondEnd,     // a "data" chunk reaches past the end of the file
    TooLong,           // the length as CD audio does not fit 32 bits
};

// The three containers of WAVE audio.
enum class WaveContainer {
    Riff,   // "RIFF" … "WAVE": 32-bit sizes
    Rf64,   // "RF64" … "WAVE" with a "ds64" chunk holding the 64-bit sizes
    Wave64, // GUID chunk identifiers and 64-bit sizes
};

// How a file's samples are read.
enum class WaveCoding {
    Pcm16,   // 16-bit PCM in a RIFF file: read directly, as stored
    Decoded, // any other PCM or floating-point file: through libsndfile
};

// Format tags of the format record (and of an extensible record's sub-format).
inline constexpr std::uint16_t kWaveFormatPcm = 0x0001;
inline constexpr std::uint16_t kWaveFormatFloat = 0x0003;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// One "data" chunk body. Several chunks form one continuous sample stream,
// in file order.
struct WaveDataChunk {
    std::uint64_t offset = 0; // file offset of the first sample byte
    std::uint64_t size = 0;   // body size as stated (and present in the file)
};

// The format record: the first 18 bytes of the "fmt " body, missing bytes
// taken as zero, and what an extensible record adds.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t avgBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
    // WAVE_FORMAT_EXTENSIBLE: the valid bits of each sample and the format
    // tag its sub-format GUID stands for (0 when the record is too short).
    std::uint16_t validBits = 0;
    std::uint16_t subFormat = 0;

    // The format tag that says how the samples are coded: the sub-format's
    // for an extensible record.
    std::uint16_t codingTag() const { return formatTag == kWaveFormatExtensible ? subFormat : formatTag; }
    // The bits a sample carries: the valid bits of an extensible record.
    std::uint16_t sampleBits() const { return formatTag == kWaveFormatExtensible && validBits != 0 ? validBits : bitsPerSample; }
    bool floatingPoint() const { return codingTag() == kWaveFormatFloat; }
};

// The result of walking a file's chunks.
struct WaveLayout {
    WaveStatus status = WaveStatus::Ok;
    WaveContainer container = WaveContainer::Riff;
    WaveCoding coding = WaveCoding::Pcm16;
    WaveFormat format;                   // of the last "fmt " chunk
    std::vector<WaveDataChunk> dataChunks;
    std::uint64_t dataBytes = 0;         // sum of the "data" body sizes
    std::uint16_t channels() const { return format.channels; }
    bool stereo() const { return format.channels == 2; }
    // Bytes of one second of source audio: rate × channels × 2.
    std::uint64_t sourceBytesPerSecond() const
    {
        return std::uint64_t{format.sampleRate} * format.channels * 2;
    }
};

// Walks the chunks of a WAVE file and checks that it holds PCM or floating
// point with one or two channels; the coding says how it is read. For 16-bit
// PCM in a RIFF file the rate must be one the converter takes. The status
// says what is wrong; the rest is filled as far as the walk got.
WaveLayout readWaveLayout(const std::filesystem::path& path);

// The name of a compressed codec's format tag ("IMA ADPCM", "MPEG Layer III",
// ...), or nullptr for a tag without a well-known name.
const char* waveCodecName(std::uint16_t formatTag);

// Length as CD audio bytes, rounded up to whole seconds and always at least
// one byte's worth longer than the audio: (L div 176,400 + 1) × 176,400, where
// L is the data converted to 44,100 Hz stereo (a rate of 0 counts as 44,100).
std::uint64_t cdByteLength(std::uint64_t dataBytes, bool stereo, std::uint32_t sampleRate);

// The title a file gets from its path: the file name after the last "/" up to
// its last dot (the whole name when it has no dot).
std::string titleFromPath(std::string_view path);

// Everything a track of the CD layout takes from a WAVE file.
struct WaveInfo {
    std::string title;             // the tag's (decoded files), else from the path
    std::string artist;            // LIST/INFO or ID3 tag of a decoded file; else empty
    std::string album;
    std::uint32_t byteLength = 0;  // CD audio bytes, a multiple of 176,400
    bool stereo = false;           // two channels
    std::uint32_t sampleRate = 0;  // as stored in the file, also when 0
    std::uint16_t bitsPerSample = 16;
    // 16-bit PCM: message 128 or 325 with the sample rate; decoded files:
    // "WAVE 24 bit 96000Hz Stereo", "WAVE 32 bit float 48000Hz Mono".
    std::string formatDescription;
    WaveLayout layout;             // format record and data chunks
};

// The add-time inspection: on failure messageId is the message number and
// message its text formatted with the path; on success messageId is 0.
struct WaveInspection {
    int messageId = 0;
    std::string message;
    WaveInfo info;
    bool ok() const { return messageId == 0; }
};

WaveInspection inspectWaveFile(const std::filesystem::path& path, const base::TextLookup& texts);

// The add-time message number for a failed walk (0 for WaveStatus::Ok).
int inspectorMessageId(WaveStatus status);
// The burn-time message number for a failed walk, used by the producer and
// the peak scan (0 for WaveStatus::Ok).
int burnTimeMessageId(WaveStatus status);
// The message a compressed file gets: 4302 with the codec's name, or 4303
// with its format tag when the codec has no well-known name. Other ids are
// returned as they are.
int waveMessageId(int id, const WaveLayout& layout);
// The text of message id for a failed walk of the file at path, with the
// arguments the message takes (the channel count, the codec, the format).
std::string waveFailureText(const base::TextLookup& texts, int id, const std::filesystem::path& path,
                            const WaveLayout& layout);

} // namespace audio
