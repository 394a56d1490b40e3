#include <cstdio>
#include <fstream>
#include <string>

#include "app/burn_settings_io.h"
#include "cli/command_start.h"
#include "app/language_files.h"
#include "audio/audio_messages.h"
#include "audio/block_sink.h"
#include "audio/peak_scan.h"
#include "audio/producers.h"
#include "base/byte_order.h"
#include "base/notifier.h"
#include "base/text_util.h"
#include "cli/commands.h"
#include "disc/cd_audio.h"

namespace cli {

namespace {

// Writes every block it is given to a 44,100 Hz 16-bit stereo WAVE file.
class WaveWriterSink final : public audio::BlockSink {
public:
    explicit WaveWriterSink(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc)
    {
        const std::string header(44, '\0');
        out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    }
    bool ok() const { return static_cast<bool>(out_); }
    bool hasRoom() override { return true; }
    void append(std::unique_ptr<audio::PcmBlock> block) override
    {
        const auto bytes = block->bytes();
        out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        dataBytes_ += bytes.size();
        ++blocks_;
    }
    base::ManualResetEvent& stopEvent() override { return stop_; }
    std::size_t blocks() const { return blocks_; }

    // Fills in the header now that the data size is known.
    bool finish()
    {
        std::uint8_t h[44] = {};
        std::span<std::uint8_t> b(h);
        const auto put = [&](std::size_t at, const char* id) {
            for (int i = 0; i < 4; ++i)
                b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id[i]);
        };
        put(0, "RIFF");
        base::putLe32(b, 4, static_cast<std::uint32_t>(36 + dataBytes_));
        put(8, "WAVE");
        put(12, "fmt ");
        base::putLe32(b, 16, 16);
        base::putLe16(b, 20, 1);
        base::putLe16(b, 22, 2);
        base::putLe32(b, 24, disc::kSampleRate);
        base::putLe32(b, 28, audio::kPcmBlockBytes);
        base::putLe16(b, 32, 4);
        base::putLe16(b, 34, 16);
        put(36, "data");
        base::putLe32(b, 40, static_cast<std::uint32_t>(dataBytes_));
        out_.seekp(0);
        out_.write(reinterpret_cast<const char*>(h), sizeof h);
        out_.close();
        return static_cast<bool>(out_);
    }

private:
    std::ofstream out_;
    base::ManualResetEvent stop_;
    std::uint64_t dataBytes_ = 0;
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

bool hasExtension(const std::string& path, const char* ext)
{
    return path.size() >= 4 && base::equalsIgnoreCase(std::string_view(path).substr(path.size() - 4), ext);
}

} // namespace

// Runs the producer a burn would run for FILE and writes the one-second
// 44,100 Hz stereo blocks it emits, track-end padding included, as a WAVE
// file. With --normalize the file is peak-scanned first and scaled as a burn
// with normalisation on would scale it.
int runDecode(const Args& args)
{
    std::vector<std::string> files;
    bool normalize = false;
    for (const std::string& a : args) {
        if (a == "--normalize")
            normalize = true;
        else
            files.push_back(a);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "Usage: sonatrix-cli decode FILE OUT.wav [--normalize]\n");
        return 2;
    }
    const std::string& source = files[0];
    const bool mp3 = hasExtension(source, ".mp3");
    if (!mp3 && !hasExtension(source, ".wav")) {
        std::fprintf(stderr, "sonatrix-cli decode: %s is neither a .wav nor an .mp3 file\n", source.c_str());
        return 2;
    }
    const std::unique_ptr<app::Application> application = startCommand();
    if (!application)
        return 1;
    const base::TextLookup& texts = application->texts();
    StderrNotifier notifier;
    // The normalisation and the MP3 watchdog of the settings, as a burn has them.
    const audio::NormalizeSettings settings = app::burnSettingsFrom(application->settings()).normalize;
    audio::ProducerOptions options;
    options.mp3Watchdog = application->settings().mp3DecoderWatchDog;
    if (normalize) {
        base::ManualResetEvent stop;
        std::uint64_t done = 0;
        audio::PeakScanJob job{notifier, texts, stop, done, 0, settings, options.mp3Watchdog};
        const auto peak = mp3 ? audio::scanMp3Peak(source, job) : audio::scanWavePeak(source, job);
        if (!peak)
            return 1;
        options.gain = audio::trackGain(settings, peak->peak, peak->leaveUnscaled);
        std::printf("peak %d, %s\n", peak->peak,
                    options.gain.apply ? ("gain " + std::to_string(options.gain.gain)).c_str() : "left unscaled");
    }
    WaveWriterSink sink(files[1]);
    if (!sink.ok()) {
        std::fprintf(stderr, "sonatrix-cli decode: cannot write %s\n", files[1].c_str());
        return 1;
    }
    const audio::ProducerReports reports{notifier, texts};
    const bool produced = mp3 ? audio::produceMp3Track(source, sink, reports, options)
                              : audio::produceWaveTrack(source, sink, reports, options);
    if (!sink.finish()) {
        std::fprintf(stderr, "sonatrix-cli decode: cannot write %s\n", files[1].c_str());
        return 1;
    }
    if (!produced)
        return 1;
    std::printf("%zu blocks, %zu bytes of 44,100 Hz stereo\n", sink.blocks(),
                sink.blocks() * static_cast<std::size_t>(audio::kPcmBlockBytes));
    return 0;
}

} // namespace cli
