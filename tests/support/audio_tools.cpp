/*
 * Test helpers that run audio command-line tools and build audio input for them. run and haveTool
 * wrap std::system, and shellQuoted makes every path or tag value safe to splice into the command
 * strings that soxSamples and encodeWave build. Decoded output goes to a raw file that readSamples
 * reads back as little-endian 16-bit values. musicSamples and writeWaveSamples produce a
 * deterministic WAVE source that encodeWave turns into other formats.
 */
#include "support/audio_tools.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace testsupport {

bool run(const std::string& command)
{
    // std::system returns the shell's wait status, so 0 means the command ran and exited with 0; a
    // shell that cannot be started also gives false.
    return std::system(command.c_str()) == 0;
}

bool haveTool(const std::string& name)
{
    // command -v succeeds only when the name resolves to something runnable; its output and errors
    // are discarded.
    return run("command -v " + name + " >/dev/null 2>&1");
}

std::string shellQuoted(const std::filesystem::path& path)
{
    std::string out = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'
    // and the shell still sees one word.
    for (char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::int16_t> readSamples(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd trailing byte is dropped, and a file that cannot be read gives an empty vector.
    std::vector<std::int16_t> v(bytes.size() / 2);
    // Low byte first: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF wraps to -1 in the int16 cast.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i])
                                         | static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return v;
}

std::optional<std::vector<std::int16_t>> soxSamples(const std::filesystem::path& file)
{
    // The raw output sits next to the input as <name>.sox.raw, so the input's directory must be
    // writable.
    const auto raw = file.parent_path() / (file.filename().string() + ".sox.raw");
    if (!run("sox -D " + shellQuoted(file) + " -t raw -e signed-integer -b 16 -L " + shellQuoted(raw) + " 2>/dev/null"))
        return std::nullopt;
    return readSamples(raw);
}

std::vector<std::int32_t> musicSamples(const WaveSpec& spec)
{
    // Largest positive value of the depth: 32767 for 16 bits, 8388607 for 24.
    const double full = std::ldexp(1.0, spec.bitsPerSample - 1) - 1;
    std::vector<std::int32_t> out;
    out.reserve(std::size_t{spec.frames} * spec.channels);
    // The fixed seed makes every call return the same samples; the state advances once per sample,
    // so each channel gets different noise.
    std::uint32_t noise = 12345;
    for (std::uint32_t f = 0; f < spec.frames; ++f) {
        const double t = static_cast<double>(f) / spec.sampleRate;
        for (std::uint16_t c = 0; c < spec.channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits of the state are scaled to [0,1), centred, and shrunk to about
            // ±0.005 of full scale.
            const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.01;
            // Channel c plays 440+110c Hz and 1013+37c Hz, so channel 0 has 440 and 1013 Hz and
            // channel 1 has 550 and 1050 Hz; peaks stay below about 0.505 of full scale.
            const double v = 0.3 * std::sin(2 * M_PI * (440.0 + 110.0 * c) * t)
                + 0.2 * std::sin(2 * M_PI * (1013.0 + 37.0 * c) * t) + n;
            out.push_back(static_cast<std::int32_t>(std::lround(v * full)));
        }
    }
    return out;
}

void writeWaveSamples(const std::filesystem::path& path, const WaveSpec& spec, const std::vector<std::int32_t>& samples)
{
    // Bytes per sample, rounded up: 24 bits take 3 and 12 bits take 2.
    const unsigned bytes = (spec.bitsPerSample + 7u) / 8u;
    std::string data;
    data.reserve(samples.size() * bytes);
    for (const std::int32_t s : samples) {
        // 8-bit WAVE samples are unsigned, so they get an offset of 128. Wider samples are written
        // as the low bytes of two's complement, low byte first, so -1 at 24 bits becomes FF FF FF.
        const auto u = static_cast<std::uint32_t>(bytes == 1 ? s + 128 : s);
        for (unsigned i = 0; i < bytes; ++i)
            data += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    writeFile(path, riffFile(chunk("fmt ", formatBody(spec)) + chunk("data", data)));
}

bool encodeWave(const std::filesystem::path& wave, const std::filesystem::path& out, const SourceTags& tags)
{
    // Lowercased so that .FLAC and .flac pick the same encoder.
    std::string extension = out.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string in = shellQuoted(wave);
    const std::string to = shellQuoted(out);
    std::string command;
    // An empty value adds no option at all; any other value is shell-quoted.
    const auto tag = [](const std::string& option, const std::string& value) {
        return value.empty() ? std::string() : " " + option + shellQuoted(value);
    };
    if (extension == ".flac") {
        // Without a channel map flac takes more than two channels only from WAVE_FORMAT_EXTENSIBLE.
        command = "flac -s -f --channel-map=none" + tag("-T TITLE=", tags.title) + tag("-T ARTIST=", tags.artist)
            + tag("-T ALBUM=", tags.album) + " -o " + to + " " + in;
    } else if (extension == ".ogg") {
        command = "oggenc -Q" + tag("-t ", tags.title) + tag("-a ", tags.artist) + tag("-l ", tags.album) + " -o "
            + to + " " + in;
    } else if (extension == ".opus") {
        // opusenc takes the input and output as positional arguments, in that order.
        command = "opusenc --quiet" + tag("--title ", tags.title) + tag("--artist ", tags.artist)
            + tag("--album ", tags.album) + " " + in + " " + to;
    } else if (extension == ".aif" || extension == ".aiff") {
        command = "sox " + in + " " + to;
    } else {
        // An unknown extension fails without running anything.
        return false;
    }
    return run(command + " 2>/dev/null");
}

bool haveSoundFileTools()
{
    // Stops at the first tool that is missing.
    for (const char* tool : {"flac", "oggenc", "oggdec", "opusenc", "opusdec", "sox"})
        if (!haveTool(tool))
            return false;
    return true;
}

} // namespace testsupport
