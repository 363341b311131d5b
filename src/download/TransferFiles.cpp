#include "download/TransferFiles.h"

#include "core/Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <random>
#include <unistd.h>

namespace {

// The paths of the transfer files that exist and are not kept, for the signal handler. The
// handler may run at any moment, on any thread: a slot is taken and given back atomically,
// and the handler takes a live slot for itself before it reads the path.
enum TSlotState : int { Free, Filling, Live, Removing };
struct TSignalSlot {
    std::atomic<int> State = Free;
    char Path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");
TSignalSlot SignalSlots[8];

// The slot now holding `path`; -1 when every slot is taken or the path is too long (its file
// then stays behind on a signal).
int TakeSignalSlot(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int index = 0; index < static_cast<int>(std::size(SignalSlots)); ++index) {
        TSignalSlot& slot = SignalSlots[index];
        int state = Free;
        if (slot.State.compare_exchange_strong(state, Filling)) {
            std::memcpy(slot.Path, path.c_str(), path.size() + 1);
            slot.State = Live;
            return index;
        }
    }
    return -1;
}

// A slot that the handler has taken stays with it: the program is ending.
void GiveBackSignalSlot(int index) {
    if (index < 0)
        return;
    int state = Live;
    SignalSlots[index].State.compare_exchange_strong(state, Free);
}

// Async-signal-safe calls alone.
void RemoveFilesAndExit(int signal) {
    for (TSignalSlot& slot : SignalSlots) {
        int state = Live;
        if (slot.State.compare_exchange_strong(state, Removing))
            unlink(slot.Path);
    }
    _exit(128 + signal);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsPartFileName(std::string_view name) {
    if (name.size() != PartFilePrefix.size() + 16 + PartFileSuffix.size() ||
        !name.starts_with(PartFilePrefix) || !name.ends_with(PartFileSuffix))
        return false;
    const std::string_view digits = name.substr(PartFilePrefix.size(), 16);
    return std::all_of(digits.begin(), digits.end(), IsHexDigit);
}

std::string RandomHex() {
    std::random_device random;
    const std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) | random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// rename(2) that refuses an existing target. File systems without that flag get the same
// guarantee from link(2), which never replaces an entry.
std::error_code RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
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
        std::string candidate = base + RandomHex() + std::string(suffix);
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
            signalSlot_ = TakeSignalSlot(path_);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw EInOutError("Cannot create a file in " + folder + ": " + std::strerror(errno));
}

TTransferFile::~TTransferFile() {
    Close();
    if (!kept_)
        std::remove(path_.c_str());
    GiveBackSignalSlot(signalSlot_);
}

void TTransferFile::Keep() {
    kept_ = true;
    GiveBackSignalSlot(signalSlot_);
    signalSlot_ = -1;
}

bool TTransferFile::Close() {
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
        copy.Keep();
    } catch (const EInOutError&) {
        return std::make_error_code(std::errc::io_error);
    }
    std::remove(from.c_str());
    return {};
}

void RemoveTransferFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = &RemoveFilesAndExit;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM})
        sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // A signal ignored from the start (a job in the background) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

void RemoveStalePartFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code failed;
        if (!IsPartFileName(entry->path().filename().string()) ||
            entry->symlink_status(failed).type() != fs::file_type::regular)
            continue;
        const fs::file_time_type changed = entry->last_write_time(failed);
        if (!failed && changed < dayAgo)
            fs::remove(entry->path(), failed);
    }
}
