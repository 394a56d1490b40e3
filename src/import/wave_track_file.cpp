#include "import/wave_track_file.h"

#include "audio/wave_writer.h"

namespace cdimport {

namespace {

// A track file on the audio subsystem's WAVE writer, which writes the 0-size
// header first and the real one, synced, on close.
class WriterTrackFile final : public WaveTrackFile {
public:
    explicit WriterTrackFile(const std::filesystem::path& path) : writer_(path, audio::WaveFormat{}) {}

    bool ok() const { return writer_.ok(); }
    bool append(std::span<const std::uint8_t> audio) override { return writer_.write(audio); }
    bool finish() override { return writer_.close(); }
    std::string error() const override { return writer_.errorText(); }

private:
    audio::WaveWriter writer_;
};

} // namespace

std::array<std::uint8_t, kWaveHeaderLength> cdWaveHeader(std::uint32_t dataBytes)
{
    return audio::waveHeader(audio::WaveFormat{}, dataBytes);
}

std::unique_ptr<WaveTrackFile> createWaveTrackFile(const std::filesystem::path& path, std::string& error)
{
    auto file = std::make_unique<WriterTrackFile>(path);
    if (!file->ok()) {
        error = file->error();
        return nullptr;
    }
    return file;
}

} // namespace cdimport
