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

[[noreturn]] void ThrowReadError(const std::string& path, const std::string& reason) {
    throw EInOutError("Cannot read file \"" + path + "\": " + reason);
}

// The whole of a regular file.
std::string ReadRegularFile(const std::string& path) {
    // Without O_NONBLOCK the opening of a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowReadError(path, std::strerror(errno));
    struct stat info;
    std::string bytes;
    std::string reason;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else {
        char block[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n > 0) {
                bytes.append(block, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                reason = std::strerror(errno);
                break;
            }
        }
    }
    ::close(fd);
    if (!reason.empty())
        ThrowReadError(path, reason);
    return bytes;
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

void ReplaceFileWithCopy(const std::string& source, const std::string& target) {
    ReplaceFileContent(target, ReadRegularFile(source));
}
