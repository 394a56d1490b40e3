#include "import/wave_track_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/byte_order.h"
#include "disc/cd_audio.h"

namespace cdimport {

namespace {

void putTag(std::span<std::uint8_t> bytes, std::size_t at, const char (&tag)[5])
{
    std::memcpy(bytes.data() + at, tag, 4);
}

// A file written through its descriptor, closed when it goes.
class PosixWaveFile final : public WaveTrackFile {
public:
    explicit PosixWaveFile(int fd) : fd_(fd) {}
    ~PosixWaveFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PosixWaveFile(const PosixWaveFile&) = delete;
    PosixWaveFile& operator=(const PosixWaveFile&) = delete;

    bool writeHeader(std::uint32_t dataBytes)
    {
        const auto header = cdWaveHeader(dataBytes);
        return writeAll(header, 0);
    }

    bool append(std::span<const std::uint8_t> audio) override
    {
        if (!writeAll(audio, kWaveHeaderLength + dataBytes_))
            return false;
        dataBytes_ += audio.size();
        return true;
    }

    bool finish() override
    {
        if (!writeHeader(static_cast<std::uint32_t>(dataBytes_)))
            return false;
        if (::fsync(fd_) != 0)
            return fail();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return fail();
        return true;
    }

    std::string error() const override { return error_; }

private:
    bool writeAll(std::span<const std::uint8_t> bytes, std::uint64_t offset)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? fail() : fail(ENOSPC);
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    bool fail(int code = errno)
    {
        error_ = std::strerror(code);
        return false;
    }

    int fd_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

} // namespace

std::array<std::uint8_t, kWaveHeaderLength> cdWaveHeader(std::uint32_t dataBytes)
{
    std::array<std::uint8_t, kWaveHeaderLength> h{};
    putTag(h, 0, "RIFF");
    base::putLe32(h, 4, dataBytes + 36);
    putTag(h, 8, "WAVE");
    putTag(h, 12, "fmt ");
    base::putLe32(h, 16, 16);
    base::putLe16(h, 20, 1);      // PCM
    base::putLe16(h, 22, 2);      // channels
    base::putLe32(h, 24, disc::kSampleRate);
    base::putLe32(h, 28, disc::kBytesPerSecond);
    base::putLe16(h, 32, 4);      // block align
    base::putLe16(h, 34, 16);     // bits per sample
    putTag(h, 36, "data");
    base::putLe32(h, 40, dataBytes);
    return h;
}

std::unique_ptr<WaveTrackFile> createWaveTrackFile(const std::filesystem::path& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    auto file = std::make_unique<PosixWaveFile>(fd);
    if (!file->writeHeader(0)) {
        error = file->error();
        return nullptr;
    }
    return file;
}

} // namespace cdimport
