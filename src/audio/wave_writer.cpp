/*
 * Builds the canonical 44-byte PCM WAVE header and writes a file with pwrite at explicit offsets.
 * The constructor writes a header with a data size of 0, write() appends samples after it, and
 * close() rewrites the header with the final size, syncs and closes. fail() keeps only the first
 * errno, and once one is set write() refuses.
 */
#include "audio/wave_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/byte_order.h"

namespace audio {

namespace {

// Samples start at this offset, just after the header.
constexpr std::size_t kHeaderBytes = 44;
// The RIFF size (data + 36) must fit 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void putId(std::array<std::uint8_t, kHeaderBytes>& h, std::size_t at, const char* id)
{
    std::memcpy(h.data() + at, id, 4);
}

} // namespace

std::array<std::uint8_t, 44> waveHeader(const WaveFormat& format, std::uint32_t dataBytes)
{
    // Bytes per frame, with bits rounded up to whole bytes: 2 channels × (24+7)/8 = 6, so 48,000
    // Hz gives 288,000 bytes per second.
    const std::uint32_t blockAlign = format.channels * ((format.bitsPerSample + 7u) / 8u);
    std::array<std::uint8_t, kHeaderBytes> h{};
    putId(h, 0, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    base::putLe32(h, 4, 36 + dataBytes);
    putId(h, 8, "WAVE");
    putId(h, 12, "fmt ");
    base::putLe32(h, 16, 16);
    base::putLe16(h, 20, 1);
    base::putLe16(h, 22, format.channels);
    base::putLe32(h, 24, format.sampleRate);
    base::putLe32(h, 28, format.sampleRate * blockAlign);
    base::putLe16(h, 32, static_cast<std::uint16_t>(blockAlign));
    base::putLe16(h, 34, format.bitsPerSample);
    putId(h, 36, "data");
    base::putLe32(h, 40, dataBytes);
    return h;
}

WaveWriter::WaveWriter(const std::filesystem::path& path, const WaveFormat& format) : format_(format)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    const auto header = waveHeader(format_, 0);
    writeAll(header.data(), header.size(), 0);
}

WaveWriter::~WaveWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string WaveWriter::errorText() const
{
    return std::strerror(error_);
}

void WaveWriter::fail(int error)
{
    if (error_ == 0)
        error_ = error;
}

bool WaveWriter::writeAll(const std::uint8_t* data, std::size_t size, std::int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes makes no progress, so it is reported as ENOSPC rather than retried
        // forever.
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool WaveWriter::write(std::span<const std::uint8_t> samples)
{
    if (!ok())
        return false;
    // Checked before writing, so the 32-bit cast of dataBytes_ in close() stays exact.
    if (dataBytes_ + samples.size() > kMaxDataBytes) {
        fail(EFBIG);
        return false;
    }
    if (!writeAll(samples.data(), samples.size(), static_cast<std::int64_t>(kHeaderBytes + dataBytes_)))
        return false;
    dataBytes_ += samples.size();
    return true;
}

bool WaveWriter::close()
{
    if (fd_ < 0)
        return false;
    if (ok()) {
        const auto header = waveHeader(format_, static_cast<std::uint32_t>(dataBytes_));
        // The file is synced only after the header write succeeds; a failed write has already
        // recorded its errno.
        if (writeAll(header.data(), header.size(), 0) && ::fsync(fd_) != 0)
            fail(errno);
    }
    if (::close(fd_) != 0)
        fail(errno);
    // Marks the writer closed so the destructor does not close the descriptor again.
    fd_ = -1;
    return error_ == 0;
}

} // namespace audio
