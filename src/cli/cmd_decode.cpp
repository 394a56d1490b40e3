#include <cstdio>
#include <memory>
#include <string>

#include "app/burn_settings_io.h"
#include "cli/command_start.h"
#include "app/language_files.h"
#include "audio/audio_messages.h"
#include "audio/block_sink.h"
#include "audio/peak_scan.h"
#include "audio/producers.h"
#include "audio/wave_writer.h"
#include "base/notifier.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "disc/cd_audio.h"
#include "layout/file_inspection.h"
#include "layout/layout_messages.h"

namespace cli {

namespace {

// Writes every block it is given to a 44,100 Hz 16-bit stereo WAVE file.
class WaveWriterSink final : public audio::BlockSink {
public:
    explicit WaveWriterSink(const std::string& path) : writer_(path, audio::WaveFormat{}) {}
    bool ok() const { return writer_.ok(); }
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<audio::PcmBlock> block) override
    {
        const auto bytes = block->bytes();
        writer_.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        ++blocks_;
    }
    base::ManualResetEvent& stopEvent() override { return stop_; }
    std::size_t blocks() const { return blocks_; }
    // Completes the file; false when any of it did not reach the disk.
    bool finish() { return writer_.close(); }
    std::string errorText() const { return writer_.errorText(); }

private:
    audio::WaveWriter writer_;
    base::ManualResetEvent stop_;
    std::size_t blocks_ = 0;
};

// Prints error reports (burn-dialog errors and red log lines) once each.
class StderrNotifier final : public base::Notifier {
public:
    void post(base::Message m) override { print(m); }
    void send(base::Message m) override { print(m); }

private:
    void print(const base::Message& m)
    {
        if (m.id != audio::kMsgBurnFailed || m.text == last_)
            return;
        last_ = m.text;
        std::fprintf(stderr, "sonatrix-cli decode: %s\n", m.text.c_str());
    }
    std::string last_;
};

struct DecodeOptions {
    std::string source;
    std::string output;
    bool normalize = false;
};

// Inspects the source as adding it to the CD layout does, runs the producer
// a burn would run for the type found, and writes the one-second 44,100 Hz
// stereo blocks it emits, track-end padding included, as a WAVE file. With
// normalize the file is peak-scanned first and scaled as a burn with
// normalisation on would scale it.
int runDecode(const DecodeOptions& decode, const StartOptions& start)
{
    const std::string& source = decode.source;
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    StderrNotifier notifier;
    // The normalisation and the MP3 watchdog of the settings, as a burn has them.
    const audio::NormalizeSettings settings = app::burnSettingsFrom(application->settings()).normalize;
    audio::ProducerOptions options;
    options.mp3Watchdog = application->settings().mp3DecoderWatchDog;
    layout::AddRequest request;
    request.path = source;
    const layout::InspectionResult inspected = layout::inspectFile(request, texts, options.mp3Watchdog);
    if (inspected.outcome != layout::InspectionResult::Outcome::Added) {
        const std::string error = inspected.outcome == layout::InspectionResult::Outcome::Failed
                                      ? inspected.error
                                      : texts.format(layout::kTextUnsupportedFormat, source.c_str());
        std::fprintf(stderr, "sonatrix-cli decode: %s%s", error.c_str(),
                     !error.empty() && error.back() == '\n' ? "" : "\n");
        return kExitFailed;
    }
    const audio::FileType type = inspected.item.fileType;
    if (decode.normalize) {
        base::ManualResetEvent stop;
        std::uint64_t done = 0;
        audio::PeakScanJob job{notifier, texts, stop, done, 0, settings, options.mp3Watchdog};
        const auto peak = audio::scanPeak(type, source, job);
        if (!peak)
            return kExitFailed;
        options.gain = audio::trackGain(settings, peak->peak, peak->leaveUnscaled);
        std::printf("peak %d, %s\n", peak->peak,
                    options.gain.apply ? ("gain " + std::to_string(options.gain.gain)).c_str() : "left unscaled");
    }
    WaveWriterSink sink(decode.output);
    if (!sink.ok()) {
        std::fprintf(stderr, "sonatrix-cli decode: cannot write %s: %s\n", decode.output.c_str(), sink.errorText().c_str());
        return kExitFailed;
    }
    const audio::ProducerReports reports{notifier, texts};
    const bool produced = audio::produceTrack(type, source, sink, reports, options);
    if (!sink.finish()) {
        std::fprintf(stderr, "sonatrix-cli decode: cannot write %s: %s\n", decode.output.c_str(), sink.errorText().c_str());
        return kExitFailed;
    }
    if (!produced)
        return kExitFailed;
    std::printf("%zu blocks, %zu bytes of 44,100 Hz stereo\n", sink.blocks(),
                sink.blocks() * static_cast<std::size_t>(audio::kPcmBlockBytes));
    return kExitDone;
}

} // namespace

Command defineDecode(CLI::App& program)
{
    CLI::App& command =
        *program.add_subcommand("decode", "write the blocks a burn would produce from FILE as a WAVE file");
    command.footer("Exit status: 0 written, 1 failed, 2 wrong command line.");
    auto options = std::make_shared<DecodeOptions>();
    command.add_option("FILE", options->source, "the audio file")->required()->type_name("");
    command.add_option("OUT", options->output, "the WAVE file to write (44,100 Hz, 16-bit stereo)")
        ->required()
        ->type_name("");
    command.add_flag("--normalize", options->normalize, "scale the audio as a burn with normalisation does");
    return {&command, [options](const StartOptions& start) { return runDecode(*options, start); }};
}

} // namespace cli
