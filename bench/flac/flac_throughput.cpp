// Prints how the FLAC path keeps up, and whether each target holds:
//   the FLAC producer >= 90 % of the speed of libFLAC alone decoding the
//   same CD-format file (16-bit, 44,100 Hz stereo). A 24-bit 96 kHz file is
//   measured too, without a target: its producer also dithers and converts
//   the rate, which libFLAC alone does not;
//   a 74-minute FLAC layout burned to the image recorder within 1.2 x the
//   time flac -d needs to decode the same files.
// Usage: bench_flac [--minutes M] [WORKDIR]   (default 74, a folder under /tmp)
#include <FLAC/stream_decoder.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/bench_mode.h"
#include "common/null_sink.h"
#include "common/image_burn.h"
#include "common/verdicts.h"
#include "common/stopwatch.h"
#include "common/shell_command.h"
#include "audio/producers.h"
#include "base/message_queue.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "burn/burn_now.h"
#include "burn/burn_session.h"
#include "burn/ejector.h"
#include "device/driver_choice.h"
#include "device/pass_through_transport.h"
#include "driver/driver_factory.h"
#include "layout/file_inspection.h"
#include "layout/track_list_model.h"
#include "support/scsi_target_port.h"
#include "vdrive/virtual_drive.h"

namespace {

namespace fs = std::filesystem;
using bench::NullSink;
using bench::Clock;
using bench::secondsSince;

bench::Verdicts verdicts;

// A FLAC file of music-like sound: two tones under pink noise, so that the
// encoder has real work (pure tones would make decoding unrealistically cheap).
fs::path makeFlac(const fs::path& dir, const std::string& name, int seconds, int rate, int bits)
{
    const fs::path out = dir / (name + ".flac");
    if (fs::exists(out))
        return out;
    const fs::path tones = dir / (name + "-tones.wav");
    const fs::path noise = dir / (name + "-noise.wav");
    const fs::path mix = dir / (name + ".wav");
    const std::string format = " -r " + std::to_string(rate) + " -c 2 -b " + std::to_string(bits) + " ";
    const std::string length = " synth " + std::to_string(seconds);
    if (!bench::runCommand("sox -n" + format + "'" + tones.string() + "'" + length + " sine 440 sine 1013 tremolo 3 40 2>/dev/null")
        || !bench::runCommand("sox -n" + format + "'" + noise.string() + "'" + length + " pinknoise 2>/dev/null")
        || !bench::runCommand("sox -m -v 0.5 '" + tones.string() + "' -v 0.2 '" + noise.string() + "' '" + mix.string()
                + "' 2>/dev/null")
        || !bench::runCommand("flac -s -f -o '" + out.string() + "' '" + mix.string() + "' 2>/dev/null")) {
        std::fprintf(stderr, "bench_flac: sox and flac are needed to make the sources\n");
        std::exit(2);
    }
    for (const fs::path& p : {tones, noise, mix})
        fs::remove(p);
    return out;
}

// libFLAC alone: each frame interleaved into 16-bit samples, the least a
// user of the decoder does with its output.
struct DecodeOnly {
    std::vector<std::int16_t> samples;
    std::uint64_t frames = 0;
};

FLAC__StreamDecoderWriteStatus keepFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* context)
{
    auto& out = *static_cast<DecodeOnly*>(context);
    const unsigned n = frame->header.blocksize;
    const unsigned channels = frame->header.channels;
    const unsigned shift = frame->header.bits_per_sample > 16 ? frame->header.bits_per_sample - 16 : 0;
    out.samples.resize(std::size_t{n} * channels);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned c = 0; c < channels; ++c)
            out.samples[i * channels + c] = static_cast<std::int16_t>(buffer[c][i] >> shift);
    out.frames += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

double decodeAlone(const fs::path& file, std::uint64_t& frames)
{
    DecodeOnly out;
    const auto start = Clock::now();
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_init_file(decoder, file.c_str(), keepFrame, nullptr, ignoreError, &out);
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_delete(decoder);
    frames = out.frames;
    return secondsSince(start);
}

void benchProducer(const fs::path& file, int rate, const char* label, bool target)
{
    std::uint64_t frames = 0;
    double alone = 1e9;
    double producer = 1e9;
    decodeAlone(file, frames); // into the page cache
    for (int round = 0; round < 5; ++round) { // side by side, best of five each
        alone = std::min(alone, decodeAlone(file, frames));
        NullSink sink;
        base::NullNotifier notifier;
        const base::TextLookup texts;
        audio::ProducerOptions options;
        const auto start = Clock::now();
        audio::produceTrack(audio::FileType::Flac, file, sink, {notifier, texts}, options);
        producer = std::min(producer, secondsSince(start));
    }
    const double audioSeconds = static_cast<double>(frames) / rate;
    std::printf("  %s: %.0f s of audio; libFLAC alone %.3f s (%.0f x real time), producer %.3f s (%.0f x)\n", label,
                audioSeconds, alone, audioSeconds / alone, producer, audioSeconds / producer);
    const std::string what = std::string("FLAC producer speed / libFLAC alone, ") + label;
    if (target)
        verdicts.atLeast(what.c_str(), alone / producer, 0.9);
    else
        std::printf("%-52s %7.3f  (no target: dither and rate conversion)\n", what.c_str(), alone / producer);
}

// Burns the files as one disc to the virtual image recorder (a real write
// at emulated speed 0); the wall time from the action to the end.
double burnToImage(const std::vector<fs::path>& files, const fs::path& images)
{
    bench::ImageRecorder recorder(images);
    layout::TrackListModel tracks(recorder.texts());
    for (const fs::path& file : files) {
        layout::AddRequest request;
        request.path = file.string();
        request.checked = true;
        layout::InspectionResult inspected = layout::inspectFile(request, recorder.texts());
        if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
            std::fprintf(stderr, "bench_flac: %s\n", inspected.error.c_str());
            std::exit(2);
        }
        tracks.insertRow(std::move(inspected.item));
    }
    base::ScriptedPrompter prompter({}, base::Answer::Yes);
    return recorder.burn(tracks, prompter);
}

void benchBurn(const fs::path& dir, int minutes)
{
    const int pieceSeconds = 370;
    const fs::path piece = makeFlac(dir, "piece", pieceSeconds, 44100, 16);
    std::vector<fs::path> files;
    for (int i = 0; i * pieceSeconds < minutes * 60; ++i) {
        const fs::path link = dir / ("track" + std::to_string(i) + ".flac");
        if (!fs::exists(link))
            fs::create_symlink(piece, link);
        files.push_back(link);
    }
    const fs::path decoded = dir / "decoded";
    const fs::path images = dir / "images";
    fs::create_directories(decoded);
    fs::create_directories(images);
    std::string command = "flac -s -d -f";
    for (const fs::path& f : files)
        command += " '" + f.string() + "'";
    command += " --output-prefix='" + decoded.string() + "/'";
    double flacAlone = 1e9;
    double burn = 1e9;
    for (int round = 0; round < 2; ++round) {
        const auto start = Clock::now();
        bench::runCommand(command);
        flacAlone = std::min(flacAlone, secondsSince(start));
        fs::remove_all(decoded);
        fs::create_directories(decoded);
        const double b = burnToImage(files, images);
        if (b < 0) {
            verdicts.miss();
            return;
        }
        burn = std::min(burn, b);
        for (const auto& entry : fs::directory_iterator(images))
            fs::remove(entry.path());
    }
    std::printf("  %zu tracks, %d s of audio: flac -d %.2f s, burn to the image recorder %.2f s\n", files.size(),
                static_cast<int>(files.size()) * pieceSeconds, flacAlone, burn);
    verdicts.atMost("FLAC layout burn / flac -d of the same files", burn / flacAlone, 1.2);
}

} // namespace

int main(int argc, char** argv)
{
    int minutes = bench::sized(74, 1);
    fs::path dir = fs::temp_directory_path() / "sonatrix-bench-flac";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minutes" && i + 1 < argc)
            minutes = std::atoi(argv[++i]);
        else
            dir = a;
    }
    fs::create_directories(dir);
    benchProducer(makeFlac(dir, "cd", bench::sized(600, 5), 44100, 16), 44100, "16 bit 44,100 Hz", true);
    benchProducer(makeFlac(dir, "hires", bench::sized(120, 5), 96000, 24), 96000, "24 bit 96,000 Hz", false);
    benchBurn(dir, minutes);
    return verdicts.finish();
}
