#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace audio {

// Reads up to size bytes at offset, retrying after signals and short reads;
// returns the count (less than size only at the end of the file) or -1 on error.
ssize_t readAt(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset);

// An audio file opened for positioned reads; closed with the object.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Reads exactly size bytes at offset; false on a short read or an error.
    bool readFully(std::uint8_t* data, std::size_t size, std::uint64_t offset) const;

private:
    int fd_;
};

} // namespace audio
