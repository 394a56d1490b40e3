#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

// The fuzz input as a file: an anonymous memory file, reachable by path
// through /proc/self/fd.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("fuzz", MFD_CLOEXEC))
    {
        if (!fd_.isOpen())
            return;
        base::writeAll(fd_.get(), std::string_view(reinterpret_cast<const char*>(data), size));
        ::lseek(fd_.get(), 0, SEEK_SET);
    }

    int fd() const { return fd_.get(); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

private:
    base::FileDescriptor fd_;
};
