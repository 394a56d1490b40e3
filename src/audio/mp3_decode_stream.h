#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/mp3_decoder.h"
#include "audio/mp3_stream_reader.h"
#include "base/text_lookup.h"

namespace audio {

// An MP3 file decoded frame by frame: its tags are consulted for the size of
// a leading ID3v2 tag, the reader finds the first frame within the watchdog,
// and the decoder is initialised from that frame (full rate, channels as
// coded, frequency limit 24,000 Hz). Used by the MP3 producer and the peak
// scan.
class Mp3DecodeStream {
public:
    enum class Status { Ok, CannotOpen, NoMemory, ReadError, DecoderInit };
    // NoAudio: the stream ended without the decoder giving any audio.
    enum class Step { Decoded, End, NoAudio, ReadError };

    static constexpr int kFrequencyLimit = 24000;

    Status open(const std::filesystem::path& path, long watchdog);
    const DecoderInfo& info() const { return info_; }

    // Decodes the next frame and appends its PCM to pcm. End when the stream
    // has ended, NoAudio when it ended without any audio; ReadError on a read
    // error or when more bytes than the watchdog were skipped in a row.
    Step decodeNext(std::vector<std::int16_t>& pcm);
    // Steps over whole frames without decoding them while the frame ends at
    // or before the sample (per channel, at the stream's rate): decoding
    // then goes on with the frame that holds it. Decoded when the sample was
    // reached, End when the stream ended first, ReadError as for decodeNext.
    Step skipToSample(std::uint64_t sample);

private:
    Step end() const { return decodedAudio_ ? Step::End : Step::NoAudio; }

    Mp3StreamReader reader_;
    Mp3Decoder decoder_;
    DecoderInfo info_;
    long watchdog_ = Mp3StreamReader::kDefaultWatchdog;
    bool decodedAudio_ = false;
};

// The message for a failed open: 104, 105, 106 or 108.
int messageFor(Mp3DecodeStream::Status status);

// The text of an MP3 failure, naming the file: message 104 formatted with
// the path; any other message followed by message 131 with the path.
std::string mp3FailureText(const base::TextLookup& texts, int id, const std::filesystem::path& path);

} // namespace audio
