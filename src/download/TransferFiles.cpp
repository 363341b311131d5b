/*
 * Makes files that exist only provisionally, moves a finished one to its place and clears out old
 * leftovers. A TTransferFile deletes its file on destruction unless Keep came first, so a caller
 * writes to Stream, learns from Close whether the data got out, and only then calls Keep.
 * MoveFileNoReplace tries a rename and, across file systems, makes a TTransferFile beside the
 * target, so that a copy that fails is cleaned up by its destructor.
 */
#include "download/TransferFiles.h"

#include "core/Errors.h"
#include "core/TemporaryFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

bool IsPartFileName(std::string_view name) {
    // The exact length, 10 + 16 + 5 = 31 characters, keeps prefix and suffix from overlapping and
    // leaves just the 16 digits between them.
    if (name.size() != PartFilePrefix.size() + 16 + PartFileSuffix.size() ||
        !name.starts_with(PartFilePrefix) || !name.ends_with(PartFileSuffix))
        return false;
    return IsRandomHexDigits(name.substr(PartFilePrefix.size(), 16));
}

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// rename(2) that refuses an existing target. File systems without that flag get the same
// guarantee from link(2), which never replaces an entry.
std::error_code RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL means the file system lacks the flag. Other errors go back unchanged, among them
    // EXDEV, which MoveFileNoReplace needs to see to start its copy.
    if (errno != EINVAL)
        return LastError();
    if (link(from.c_str(), to.c_str()) != 0)
        return LastError();
    unlink(from.c_str());
    return {};
}

} // namespace

TTransferFile::TTransferFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix, bool ownerOnly) {
    const std::string base = (std::filesystem::path(folder) / prefix).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = base + RandomHexDigits() + std::string(suffix);
        // Registered before the file is created, so that a signal arriving just after open still
        // finds it.
        TSignalRemoval removal(AT_FDCWD, candidate);
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            ownerOnly ? 0600 : 0666);
        if (fd >= 0) {
            path_ = std::move(candidate);
            stream_ = fdopen(fd, "wb");
            if (stream_ == nullptr) {
                close(fd);
                std::remove(path_.c_str());
                break;
            }
            removal_ = std::move(removal);
            return;
        }
        // O_EXCL reports a taken name as EEXIST; only that is worth another random name.
        if (errno != EEXIST)
            break;
    }
    throw EInOutError("Cannot create a file in " + folder + ": " + std::strerror(errno));
}

TTransferFile::~TTransferFile() {
    Close();
    if (!kept_)
        std::remove(path_.c_str());
}

void TTransferFile::Keep() {
    kept_ = true;
    removal_.Release();
}

bool TTransferFile::Close() {
    // A second call returns true whatever the first one found, so only the first result tells of
    // lost data.
    if (stream_ == nullptr)
        return true;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return written && closed;
}

std::error_code MoveFileNoReplace(const std::string& from, const std::string& to) {
    std::error_code error = RenameNoReplace(from, to);
    if (error != std::errc::cross_device_link)
        return error;
    // Another file system: copy beside the target under a name of its own, so that the
    // target appears whole or not at all.
    try {
        const std::filesystem::path target(to);
        TTransferFile copy(target.parent_path().string(), PartFilePrefix, PartFileSuffix, true);
        copy.Close();
        std::filesystem::copy_file(from, copy.Path(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return error;
        error = RenameNoReplace(copy.Path(), to);
        if (error)
            return error;
        // The rename has already taken the copy's own name away; Keep stops the destructor from
        // removing whatever bears that name now.
        copy.Keep();
    } catch (const EInOutError&) {
        return std::make_error_code(std::errc::io_error);
    }
    std::remove(from.c_str());
    return {};
}

void RemoveStalePartFiles(const std::string& folder) {
    const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return;
    RemoveStaleFiles(opened, IsPartFileName);
    close(opened);
}
