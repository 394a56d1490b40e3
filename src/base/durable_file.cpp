#include "base/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/file_descriptor.h"

namespace base {

namespace {

// The most links followed in a row, as the kernel allows.
constexpr int kMaxLinks = 40;

// A new file beside target, opened for writing; its name goes into temp.
int createTemporary(const std::string& target, std::string& temp)
{
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        temp = target;
        temp += suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

WriteOutcome WriteOutcome::failed(int errorNumber)
{
    return {std::strerror(errorNumber != 0 ? errorNumber : EIO)};
}

std::string linkTarget(const std::string& path)
{
    std::filesystem::path current = path;
    for (int followed = 0; followed < kMaxLinks; ++followed) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec)))
            return current.string();
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec)
            return current.string();
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return path;
}

WriteOutcome syncFolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen() || ::fsync(fd.get()) != 0)
        return WriteOutcome::failed(errno);
    return {};
}

WriteOutcome writeFileDurably(const std::string& path, std::string_view bytes)
{
    const std::string target = linkTarget(path);
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
        return WriteOutcome::failed(ELOOP); // links in a loop name no file
    std::string temp;
    FileDescriptor file(createTemporary(target, temp));
    if (!file.isOpen())
        return WriteOutcome::failed(errno);
    struct stat old = {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(file.get(), old.st_mode & 07777);
    int error = 0;
    if (!base::writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        error = errno != 0 ? errno : EIO;
    if (!file.close() && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return WriteOutcome::failed(error);
    }
    return syncFolderOf(target);
}

} // namespace base
