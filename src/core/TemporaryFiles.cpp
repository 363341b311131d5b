#include "core/TemporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files the signal handler removes. The handler may run at any moment, on any thread:
// a slot is taken and given back atomically, and the handler takes a live slot for itself
// before it reads the name.
enum TSlotState : int { Free, Filling, Live, Removing };
struct TSignalSlot {
    std::atomic<int> State = Free;
    int Folder = AT_FDCWD;
    char Name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");
// A report holds some twenty-five files, each with a hidden file of its own until the last
// is whole; downloads take a few more.
TSignalSlot SignalSlots[64];

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe calls alone.
void RemoveFilesAndExit(int signal) {
    for (TSignalSlot& slot : SignalSlots) {
        int state = Live;
        if (slot.State.compare_exchange_strong(state, Removing))
            unlinkat(slot.Folder, slot.Name, 0);
    }
    _exit(128 + signal);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

constexpr std::time_t StaleSeconds = 24 * 60 * 60;

} // namespace

std::string RandomHexDigits() {
    std::random_device random;
    const std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) | random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool IsRandomHexDigits(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

TSignalRemoval::TSignalRemoval(int folder, const std::string& name) {
    if (name.size() >= PATH_MAX)
        return;
    for (int index = 0; index < static_cast<int>(std::size(SignalSlots)); ++index) {
        TSignalSlot& slot = SignalSlots[index];
        int state = Free;
        if (slot.State.compare_exchange_strong(state, Filling)) {
            slot.Folder = folder;
            std::memcpy(slot.Name, name.c_str(), name.size() + 1);
            slot.State = Live;
            slot_ = index;
            return;
        }
    }
}

TSignalRemoval& TSignalRemoval::operator=(TSignalRemoval&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

// A slot that the handler has taken stays with it: the program is ending.
void TSignalRemoval::Release() {
    if (slot_ < 0)
        return;
    int state = Live;
    SignalSlots[slot_].State.compare_exchange_strong(state, Free);
    slot_ = -1;
}

void RemoveTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = &RemoveFilesAndExit;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : EndingSignals) {
        struct sigaction before {};
        // A signal ignored from the start (a job in the background, nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

void RemoveStaleFiles(int folder, const std::function<bool(std::string_view name)>& ours) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    const std::time_t dayAgo = std::time(nullptr) - StaleSeconds;
    while (const dirent* entry = ::readdir(entries)) {
        struct stat file;
        if (ours(entry->d_name) &&
            ::fstatat(listed, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(file.st_mode) && file.st_uid == ::geteuid() && file.st_mtime < dayAgo)
            ::unlinkat(listed, entry->d_name, 0);
    }
    ::closedir(entries);
}
