#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_messages.h"
#include "base/text_lookup.h"

// Reading the structure of a RIFF/WAVE file: the format record and where the
// samples are. A file is measured by walking its chunk headers; the samples
// themselves are never read here.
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
    NotRiffWave,       // "RIFF" or "WAVE" missing
    FormatBodyTooSmall, // "fmt " body shorter than 14 bytes
    NotSixteenBits,    // bits per sample other than 16
    NoFormatChunk,     // no "fmt " chunk at all
    NoChannels,        // a channel count of 0
    TooManyChannels,   // more than two channels
    UnsupportedRate,   // a sample rate the producer cannot convert
    DataBeyondEnd,     // a "data" chunk reaches past the end of the file
    TooLong,           // the length as CD audio does not fit 32 bits
};

// One "data" chunk body. Several chunks form one continuous sample stream,
// in file order.
struct WaveDataChunk {
    std::uint64_t offset = 0; // file offset of the first sample byte
    std::uint32_t size = 0;   // body size as stated (and present in the file)
};

// The format record: the first 18 bytes of the "fmt " body, missing bytes
// taken as zero.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t avgBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

// The result of walking a file's chunks.
struct WaveLayout {
    WaveStatus status = WaveStatus::Ok;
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

// Walks the chunks of a WAVE file and checks that it holds 16-bit PCM with
// one or two channels. The status says what is wrong; the rest is filled as
// far as the walk got.
WaveLayout readWaveLayout(const std::filesystem::path& path);

// Length as CD audio bytes, rounded up to whole seconds and always at least
// one byte's worth longer than the audio: (L div 176,400 + 1) × 176,400, where
// L is the data converted to 44,100 Hz stereo (a rate of 0 counts as 44,100).
std::uint64_t cdByteLength(std::uint64_t dataBytes, bool stereo, std::uint32_t sampleRate);

// The title a file gets from its path: the file name after the last "/" up to
// its last dot (the whole name when it has no dot).
std::string titleFromPath(std::string_view path);

// Everything a track of the CD layout takes from a WAVE file.
struct WaveInfo {
    std::string title;             // from the path
    std::uint32_t byteLength = 0;  // CD audio bytes, a multiple of 176,400
    bool stereo = false;           // two channels
    std::uint32_t sampleRate = 0;  // as stored in the file, also when 0
    std::uint16_t bitsPerSample = 16;
    std::string formatDescription; // message 128 or 325 with the sample rate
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

} // namespace audio
