#include "core/ReplaceFile.h"

#include "core/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    throw EInOutError("Cannot write file \"" + path + "\": " + std::strerror(error));
}

// A new, empty file of a name nobody else uses, in the target's folder so that the final
// rename stays within one file system.
int CreateSibling(const std::string& target, std::string& created) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = target + ".~" + std::to_string(random());
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

void ReplaceFileContent(const std::string& path, std::string_view text) {
    std::error_code ignored;
    std::string target = std::filesystem::weakly_canonical(path, ignored).string();
    if (target.empty())
        target = path;

    std::string temporary;
    const int fd = CreateSibling(target, temporary);
    if (fd < 0)
        ThrowWriteError(path, errno);
    struct stat existing;
    bool written =
        (::stat(target.c_str(), &existing) != 0 || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
        WriteAll(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), target.c_str()) == 0)
        return;
    if (written)
        error = errno;
    ::unlink(temporary.c_str());
    ThrowWriteError(path, error);
}
