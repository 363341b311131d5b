#include "core/ReplaceFile.h"

#include "core/Errors.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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

// The file that a write to `path` replaces. A link as the last component is followed to the
// end of its chain, so the file it leads to is replaced and the link stays; a link that leads
// nowhere is replaced itself. Links among the folders of the path need no following: a file
// renamed into a folder reached through a link lands in the folder the link leads to.
std::string FileBehindLink(const std::string& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error))
        return path;
    const fs::path target = fs::canonical(path, error);
    return error ? path : target.string();
}

// Zero when the user may write the existing file, else the reason why not. A file without
// any write bit is read-only for root too, whom the system would let write it; for everyone
// else the system's answer decides, access lists and read-only file systems included.
int WriteRefusal(const std::string& file, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// A new, empty file beside `file`, hidden, named ".<name>.<16 hex digits>.tmp" from 64
// random bits, in the same folder so that the final rename stays within one file system. A
// long name is cut so that the temporary name stays within the longest name a folder takes.
int CreateHiddenSibling(const std::string& file, std::string& created) {
    const fs::path target(file);
    constexpr std::size_t Decoration = 1 + 1 + 16 + 4; // ".", ".", the digits, ".tmp"
    const std::string name = target.filename().string().substr(0, NAME_MAX - Decoration);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<unsigned>(random()),
                      static_cast<unsigned>(random()));
        created = (target.parent_path() / ("." + name + "." + digits + ".tmp")).string();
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

// Writes `text` over the regular file itself, for a folder that takes no new file. The room
// for the text is reserved first, so a full disk refuses before the old content is touched;
// the file is opened for reading too, which the reservation needs on a file system that
// cannot reserve by itself. Zero, or the reason of the failure.
int WriteInPlace(const std::string& file, std::string_view text) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const auto size = static_cast<off_t>(text.size());
    int error = size == 0 ? 0 : ::posix_fallocate(fd, 0, size);
    if (error == 0 && !(WriteAll(fd, text) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

void ReplaceFileContent(const std::string& path, std::string_view text, TLinkAtEnd links) {
    const std::string file = links == TLinkAtEnd::Follow ? FileBehindLink(path) : path;
    // A link left here is replaced like a missing file: nothing is read or written
    // through it.
    struct stat existing;
    const bool exists = ::lstat(file.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
    if (exists) {
        if (const int refusal = WriteRefusal(file, existing))
            ThrowWriteError(path, refusal);
    }

    std::string temporary;
    const int fd = CreateHiddenSibling(file, temporary);
    if (fd < 0) {
        // A folder that takes no new file may still hold a file the user may write.
        const int error = errno;
        const bool inPlace =
            exists && S_ISREG(existing.st_mode) && (error == EACCES || error == EPERM);
        if (const int failure = inPlace ? WriteInPlace(file, text) : error)
            ThrowWriteError(path, failure);
        return;
    }
    bool written = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) && WriteAll(fd, text) &&
                   ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), file.c_str()) == 0)
        return;
    if (written)
        error = errno;
    ::unlink(temporary.c_str());
    ThrowWriteError(path, error);
}

void ReplaceFileWithCopy(const std::string& source, const std::string& target) {
    ReplaceFileContent(target, ReadRegularFile(source));
}
