/*
 * Writes one track as a FLAC file through libFLAC. The constructor sets up a verifying encoder for
 * 16-bit, stereo, 44.1 kHz audio with one Vorbis comment block, opens the file and starts the
 * stream. append() converts each chunk of little-endian CD bytes into samples and encodes them,
 * and finish() ends the stream and syncs the file to disk. A failing step stores its text in
 * error_, which makes ok() false, so later calls return false without using the encoder.
 * createFlacTrackFile() hands out the object only when construction succeeded.
 */
#include "import/flac_track_file.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cdimport {

namespace {

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};
struct MetadataDeleter {
    void operator()(FLAC__StreamMetadata* m) const { FLAC__metadata_object_delete(m); }
};

class FlacTrackFile final : public WaveTrackFile {
public:
    FlacTrackFile(const std::filesystem::path& path, const TrackTags& tags, int level)
    {
        encoder_.reset(FLAC__stream_encoder_new());
        comments_.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT));
        if (!encoder_ || !comments_) {
            error_ = "out of memory";
            return;
        }
        for (const std::string& comment : vorbisComments(tags)) {
            FLAC__StreamMetadata_VorbisComment_Entry entry;
            entry.length = static_cast<FLAC__uint32>(comment.size());
            entry.entry = reinterpret_cast<FLAC__byte*>(const_cast<char*>(comment.c_str()));
            // Passing true makes libFLAC copy the entry, so the temporary string may go away
            // afterwards.
            if (!FLAC__metadata_object_vorbiscomment_append_comment(comments_.get(), entry, true)) {
                error_ = "out of memory";
                return;
            }
        }
        // The encoder keeps a pointer to this block rather than a copy, so comments_ must live as
        // long as the encoder does.
        FLAC__StreamMetadata* blocks[] = {comments_.get()};
        FLAC__StreamEncoder* e = encoder_.get();
        // With verify on, the encoder decodes its own output and compares it with the input, and
        // encoderState() reports a mismatch.
        const bool set = FLAC__stream_encoder_set_verify(e, true) && FLAC__stream_encoder_set_channels(e, 2)
            && FLAC__stream_encoder_set_bits_per_sample(e, 16) && FLAC__stream_encoder_set_sample_rate(e, 44100)
            && FLAC__stream_encoder_set_compression_level(e, static_cast<unsigned>(level))
            && FLAC__stream_encoder_set_metadata(e, blocks, 1);
        if (!set) {
            error_ = "the encoder refused its settings";
            return;
        }
        // The file is opened for reading and writing so the encoder can seek back and rewrite the
        // stream header when it finishes.
        file_ = std::fopen(path.c_str(), "w+b");
        if (!file_) {
            error_ = std::strerror(errno);
            return;
        }
        const auto status = FLAC__stream_encoder_init_FILE(e, file_, nullptr, nullptr);
        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            // The encoder closes the file only once its start worked.
            std::fclose(file_);
            file_ = nullptr;
            error_ = FLAC__StreamEncoderInitStatusString[status];
            return;
        }
        started_ = true;
    }

    ~FlacTrackFile() override
    {
        // Unfinished: the stream is dropped (the caller removes the file).
        if (started_)
            FLAC__stream_encoder_finish(encoder_.get());
    }

    bool ok() const { return started_ && error_.empty(); }

    bool append(std::span<const std::uint8_t> audio) override
    {
        if (!ok())
            return false;
        // Each stereo frame takes 4 bytes, so a 2352-byte sector gives 588 frames and 1176 values.
        // Bytes past the last whole frame are dropped.
        const std::size_t samples = audio.size() / 4;
        samples_.resize(samples * 2);
        for (std::size_t i = 0; i < samples * 2; ++i)
            samples_[i] = static_cast<std::int16_t>(audio[2 * i] | audio[2 * i + 1] << 8);
        if (FLAC__stream_encoder_process_interleaved(encoder_.get(), samples_.data(),
                                                     static_cast<unsigned>(samples)))
            return true;
        error_ = encoderState();
        return false;
    }

    bool finish() override
    {
        if (!ok())
            return false;
        // The file stays open past the encoder's end so that it can be synced.
        const int fd = ::dup(::fileno(file_));
        // started_ is cleared before finishing, so neither the destructor nor another call
        // finishes the stream a second time.
        started_ = false;
        const bool ended = FLAC__stream_encoder_finish(encoder_.get());
        if (!ended)
            error_ = encoderState();
        bool synced = fd >= 0 && ::fsync(fd) == 0;
        // The sync error is recorded only when the encoder ended cleanly, so it never overwrites
        // the encoder's own failure text.
        if (ended && !synced)
            error_ = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return ended && synced;
    }

    std::string error() const override { return error_; }

private:
    std::string encoderState() const
    {
        const auto state = FLAC__stream_encoder_get_state(encoder_.get());
        if (state == FLAC__STREAM_ENCODER_VERIFY_MISMATCH_IN_AUDIO_DATA)
            return "the encoder's verification found a difference";
        return FLAC__StreamEncoderStateString[state];
    }

    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder_;
    std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter> comments_;
    std::FILE* file_ = nullptr; // owned by the encoder once started
    bool started_ = false;
    std::string error_;
    std::vector<FLAC__int32> samples_;
};

} // namespace

std::vector<std::string> vorbisComments(const TrackTags& tags)
{
    std::vector<std::string> out;
    auto add = [&](const char* name, const std::string& value) {
        if (!value.empty())
            out.push_back(std::string(name) + "=" + value);
    };
    // Zero or a negative number becomes empty and add() skips it, so a trackTotal of 0 writes no
    // TRACKTOTAL.
    auto number = [](int n) { return n > 0 ? std::to_string(n) : std::string(); };
    add("TITLE", tags.title);
    add("ARTIST", tags.artist);
    add("ALBUM", tags.album);
    add("TRACKNUMBER", number(tags.trackNumber));
    add("TRACKTOTAL", number(tags.trackTotal));
    add("DISCNUMBER", number(tags.discNumber));
    add("CDDB", tags.cddbId);
    add("MUSICBRAINZ_DISCID", tags.musicBrainzId);
    return out;
}

std::unique_ptr<WaveTrackFile> createFlacTrackFile(const std::filesystem::path& path, const TrackTags& tags,
                                                   int level, std::string& error)
{
    auto file = std::make_unique<FlacTrackFile>(path, tags, level);
    // error is filled only on failure, and the caller gets nullptr.
    if (!file->ok()) {
        error = file->error();
        return nullptr;
    }
    return file;
}

} // namespace cdimport
