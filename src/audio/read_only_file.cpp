#include "audio/read_only_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace audio {

ssize_t readAt(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReadOnlyFile::readFully(std::uint8_t* data, std::size_t size, std::uint64_t offset) const
{
    return readAt(fd_, data, size, offset) == static_cast<ssize_t>(size);
}

} // namespace audio
