#include "core/ReplaceFile.h"

#include "core/Errors.h"
#include "core/TemporaryFiles.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The folder of a file is opened once and every step goes through it, so that the hidden
// file, its rename and its removal stay in one folder whatever becomes of the folder's path.
// Opened for the path alone where the system can, as a folder may let a user create files
// in it without letting them list it.
#ifdef O_PATH
constexpr int FolderOpening = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderOpening = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

constexpr const char* ForeignReason = "owned by another user";
constexpr const char* SwappedReason = "another file took its place while it was written";

[[noreturn]] void ThrowWriteError(const std::string& path, const std::string& reason) {
    throw EInOutError("Cannot write file \"" + path + "\": " + reason);
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    ThrowWriteError(path, std::strerror(error));
}

[[noreturn]] void ThrowReadError(const std::string& path, const std::string& reason) {
    throw EInOutError("Cannot read file \"" + path + "\": " + reason);
}

// An open descriptor, closed when the object goes.
class TDescriptor {
  public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TDescriptor(TDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int Get() const { return fd_; }
    // Closes the descriptor; zero, or the reason of the failure.
    int Close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_ = -1;
};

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

// Closes the file after a write that `written` says went well or not (errno telling why
// not); throws the first failure.
void EndWrite(TDescriptor& fd, bool written, const std::string& path) {
    const int error = written ? 0 : (errno != 0 ? errno : EIO);
    const int closing = fd.Close();
    if (error != 0 || closing != 0)
        ThrowWriteError(path, error != 0 ? error : closing);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Room for `size` bytes of the open file, reserved without changing the file where the
// system can; zero, or the reason why there is none.
int ReserveRoom(int fd, off_t size) {
    if (size == 0)
        return 0;
#ifdef FALLOC_FL_KEEP_SIZE
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return 0;
    if (errno != EOPNOTSUPP)
        return errno;
#endif
    return ::posix_fallocate(fd, 0, size);
}

// How a file gets its new content.
enum class TWay {
    Rename,  // a hidden file beside it, renamed over it
    InPlace, // written over the regular file itself
    Through, // written to the device, FIFO or socket that stands there
    Remove,  // the regular file removed
};

// The hidden files of `name`: ".", the name (cut so that the whole stays within the longest
// name a folder takes), ".", 16 random hex digits, ".tmp".
constexpr std::size_t TemporaryDecoration = 1 + 1 + 16 + 4;

std::string TemporaryStem(const std::string& name) {
    return "." + name.substr(0, NAME_MAX - TemporaryDecoration) + ".";
}

// Whether `entry` is named as the hidden files of some file are.
bool IsTemporaryName(std::string_view entry) {
    constexpr std::size_t tail = 1 + 16 + 4; // ".", the digits, ".tmp"
    return entry.size() > 1 + tail && entry.front() == '.' && entry.ends_with(".tmp") &&
           entry[entry.size() - tail] == '.' &&
           IsRandomHexDigits(entry.substr(entry.size() - tail + 1, 16));
}

} // namespace

struct TFileReplacement::TTarget {
    TTarget() = default;
    TTarget(const TTarget&) = delete;
    TTarget& operator=(const TTarget&) = delete;
    ~TTarget() {
        if (!Temporary.empty())
            ::unlinkat(Folder.Get(), Temporary.c_str(), 0);
    }

    // Opens the folder of `file` and decides by what stands at its name how it is written.
    // `path` names it in messages.
    void Examine(const std::string& path, const std::string& file, TForeignFiles foreign);
    // Whether the file at `path` is a regular file of the user's own, to be removed.
    bool ExamineRemoval(const std::string& path);
    // Writes the hidden file, or finds that the file must be written in place.
    void Stage(std::string_view text);
    // Reserves the room of a write in place; zero, or the reason why there is none.
    int Reserve(std::size_t size) const {
        return Way == TWay::InPlace ? ReserveRoom(File.Get(), static_cast<off_t>(size)) : 0;
    }
    // Puts the new content in place.
    void Finish(std::string_view text);

    std::string Path;
    TDescriptor Folder;
    std::string Name;
    TWay Way = TWay::Rename;
    bool Regular = false;   // a regular file stands at the name, its rights kept
    struct stat Seen {};    // what stood at the name when it was looked at
    std::string Temporary;  // the hidden file's name while it exists
    TSignalRemoval Removal; // after Folder: released before the folder is closed
    TDescriptor File;       // the file written in place, open
    std::string Kept;       // a set's content of a file written in place or through

  private:
    int CreateTemporary();
    void OpenInPlace();
    // Opens the file at the name for a write in place or through; what it opened must be
    // what was looked at.
    TDescriptor OpenSeen(int flags) const;
};

void TFileReplacement::TTarget::Examine(const std::string& path, const std::string& file,
                                        TForeignFiles foreign) {
    Path = path;
    const fs::path location(file);
    Name = location.filename().string();
    if (Name.empty() || Name == "." || Name == "..")
        ThrowWriteError(path, EISDIR);
    const std::string folder = location.has_parent_path() ? location.parent_path().string() : ".";
    Folder = TDescriptor(::open(folder.c_str(), FolderOpening));
    if (Folder.Get() < 0)
        ThrowWriteError(path, errno);
    // Whatever a killed program left in this folder goes first.
    RemoveStaleFiles(Folder.Get(), IsTemporaryName);

    if (::fstatat(Folder.Get(), Name.c_str(), &Seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            ThrowWriteError(path, errno);
        return;
    }
    if (foreign == TForeignFiles::Refuse && Seen.st_uid != ::geteuid())
        ThrowWriteError(path, ForeignReason);
    if (S_ISLNK(Seen.st_mode))
        return; // replaced like a missing file: nothing is read or written through it
    if (S_ISDIR(Seen.st_mode))
        ThrowWriteError(path, EISDIR);
    if (!S_ISREG(Seen.st_mode)) {
        Way = TWay::Through;
        return;
    }
    Regular = true;
    // A file without any write bit is read-only for root too, whom the system would let
    // write it; for everyone else the system's answer decides, access lists and read-only
    // file systems included.
    if ((Seen.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        ThrowWriteError(path, EACCES);
    if (::faccessat(Folder.Get(), Name.c_str(), W_OK, AT_EACCESS) != 0)
        ThrowWriteError(path, errno);
}

bool TFileReplacement::TTarget::ExamineRemoval(const std::string& path) {
    const fs::path location(path);
    Path = path;
    Name = location.filename().string();
    Way = TWay::Remove;
    const std::string folder = location.has_parent_path() ? location.parent_path().string() : ".";
    Folder = TDescriptor(::open(folder.c_str(), FolderOpening));
    return Folder.Get() >= 0 && !Name.empty() &&
           ::fstatat(Folder.Get(), Name.c_str(), &Seen, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(Seen.st_mode) && Seen.st_uid == ::geteuid();
}

// A new, empty hidden file beside the file, known to the signal handler before it exists:
// its descriptor, or the reason of the failure made negative.
int TFileReplacement::TTarget::CreateTemporary() {
    const std::string stem = TemporaryStem(Name);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = stem + RandomHexDigits() + ".tmp";
        TSignalRemoval removal(Folder.Get(), name);
        const int fd = ::openat(Folder.Get(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Temporary = std::move(name);
            Removal = std::move(removal);
            return fd;
        }
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

TDescriptor TFileReplacement::TTarget::OpenSeen(int flags) const {
    TDescriptor fd(::openat(Folder.Get(), Name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowWriteError(Path, errno == ELOOP ? SwappedReason : std::strerror(errno));
    struct stat opened;
    if (::fstat(fd.Get(), &opened) != 0)
        ThrowWriteError(Path, errno);
    if (!SameFile(opened, Seen) || S_ISREG(opened.st_mode) != Regular)
        ThrowWriteError(Path, SwappedReason);
    return fd;
}

// The file is opened for reading too, which the reservation needs on a file system that
// cannot reserve by itself; without waiting, should a FIFO have taken its place.
void TFileReplacement::TTarget::OpenInPlace() {
    File = OpenSeen(O_RDWR | O_NONBLOCK);
    Way = TWay::InPlace;
}

void TFileReplacement::TTarget::Stage(std::string_view text) {
    if (Way == TWay::Through)
        return;
    TDescriptor fd(CreateTemporary());
    if (fd.Get() < 0) {
        // A folder that takes no new file may still hold a file the user may write.
        const int error = -fd.Get();
        if (!(Regular && (error == EACCES || error == EPERM)))
            ThrowWriteError(Path, error);
        OpenInPlace();
        return;
    }
    EndWrite(fd,
             (!Regular || ::fchmod(fd.Get(), Seen.st_mode & 07777) == 0) &&
                 WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0,
             Path);
}

void TFileReplacement::TTarget::Finish(std::string_view text) {
    switch (Way) {
    case TWay::Rename:
        if (::renameat(Folder.Get(), Temporary.c_str(), Folder.Get(), Name.c_str()) != 0)
            ThrowWriteError(Path, errno);
        Temporary.clear();
        Removal.Release();
        return;
    case TWay::InPlace: {
        const auto size = static_cast<off_t>(text.size());
        EndWrite(File,
                 WriteAll(File.Get(), text) && ::ftruncate(File.Get(), size) == 0 &&
                     ::fsync(File.Get()) == 0,
                 Path);
        return;
    }
    case TWay::Through: {
        // As a shell's redirection opens it: a FIFO waits for its reader. Never truncated:
        // should a regular file have taken its place, it is refused untouched.
        TDescriptor fd = OpenSeen(O_WRONLY);
        EndWrite(fd, WriteAll(fd.Get(), text), Path);
        return;
    }
    case TWay::Remove: {
        struct stat now;
        if (::fstatat(Folder.Get(), Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(now.st_mode) && SameFile(now, Seen))
            ::unlinkat(Folder.Get(), Name.c_str(), 0);
        return;
    }
    }
}

void ReplaceFileContent(const std::string& path, std::string_view text, TLinkAtEnd links) {
    TFileReplacement::TTarget target;
    target.Examine(path, links == TLinkAtEnd::Follow ? FileBehindLink(path) : path,
                   TForeignFiles::Replace);
    target.Stage(text);
    if (const int error = target.Reserve(text.size()))
        ThrowWriteError(path, error);
    target.Finish(text);
}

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

TFileReplacement::TFileReplacement(TForeignFiles foreign) : foreign_(foreign) {}

TFileReplacement::~TFileReplacement() = default;

void TFileReplacement::Add(const std::string& path, std::string text) {
    try {
        auto target = std::make_unique<TTarget>();
        target->Examine(path, path, foreign_);
        target->Stage(text);
        if (target->Way != TWay::Rename)
            target->Kept = std::move(text);
        targets_.push_back(std::move(target));
    } catch (...) {
        targets_.clear();
        throw;
    }
}

void TFileReplacement::Remove(const std::string& path) {
    auto target = std::make_unique<TTarget>();
    if (target->ExamineRemoval(path))
        targets_.push_back(std::move(target));
}

void TFileReplacement::Commit() {
    try {
        // What can still fail for want of room fails before any file is touched.
        for (const auto& target : targets_)
            if (const int error = target->Reserve(target->Kept.size()))
                ThrowWriteError(target->Path, error);
        for (const auto& target : targets_)
            if (target->Way == TWay::InPlace || target->Way == TWay::Through)
                target->Finish(target->Kept);
        for (const auto& target : targets_)
            if (target->Way == TWay::Rename)
                target->Finish({});
        for (const auto& target : targets_)
            if (target->Way == TWay::Remove)
                target->Finish({});
    } catch (...) {
        targets_.clear();
        throw;
    }
    targets_.clear();
}
