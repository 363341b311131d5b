/*
 * Mounts a size-limited tmpfs over a folder, so that writes there can meet a full or read-only
 * disk, and unmounts it at destruction. A failed mount is only recorded in refusal_; failures
 * after that throw.
 */
#include "HostileSupport.h"

#include "intake/LogList.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

TTmpfs::TTmpfs(const std::filesystem::path& folder, std::size_t bytes)
    : folder_(folder), options_("size=" + std::to_string(bytes)) {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options_.c_str()) != 0)
        refusal_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno) +
                   " (needs root with CAP_SYS_ADMIN)";
}

TTmpfs::~TTmpfs() {
    // A refused mount leaves nothing to undo. MNT_DETACH lets the unmount succeed even while a
    // file there is open.
    if (refusal_.empty())
        ::umount2(folder_.c_str(), MNT_DETACH);
}

void TTmpfs::MakeReadOnly() {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) != 0)
        throw std::runtime_error(std::string("cannot make the tmpfs read-only: ") +
                                 std::strerror(errno));
}

void TTmpfs::Fill(std::size_t left) {
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot fill the tmpfs: ") + std::strerror(errno));
    const std::vector<char> block(4096, 'f');
    off_t filled = 0;
    // Halving from 4096 bytes down to 1 also uses up room too small for a whole block.
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size))
            filled += static_cast<off_t>(size);
    // With 8192 bytes filled and 100 to leave, the file is cut to 8092; the floor of 0 covers a
    // larger `left`.
    const bool room = ::ftruncate(fd, std::max<off_t>(filled - static_cast<off_t>(left), 0)) == 0;
    ::close(fd);
    if (!room)
        throw std::runtime_error(std::string("cannot make room on the tmpfs: ") +
                                 std::strerror(errno));
}

std::string AdmissionMessageOf(const std::string& path) {
    TLogList list;
    return list.Add(path).Message;
}
