#pragma once
// Files that live only while the program writes them: the hidden file a file replaced whole
// is written to first (ReplaceFile.h) and the part file of a download (TransferFiles.h).
// Their names carry 64 random bits, so nobody can guess one or take it first. A signal that
// ends the program removes those that exist; a later run removes those that a program
// killed outright left behind, once they are a day old.

#include <functional>
#include <string>
#include <string_view>

// 16 lower-case hex digits from 64 random bits.
std::string RandomHexDigits();
// Whether `text` is 16 lower-case hex digits, as RandomHexDigits gives them.
bool IsRandomHexDigits(std::string_view text);

// While the object lives, a signal that ends the program (see RemoveTemporariesOnSignals)
// removes the file `name` in the folder open as `folder` (a descriptor, or AT_FDCWD for a
// path from the working folder); the descriptor must stay open as long. Taken before the
// file is created, so that no moment is left when the file exists and the handler does
// not know it. When every place is taken or the name is too long, the file is not known to
// the handler and stays behind on a signal.
class TSignalRemoval {
  public:
    TSignalRemoval() = default;
    TSignalRemoval(int folder, const std::string& name);
    ~TSignalRemoval() { Release(); }
    TSignalRemoval(TSignalRemoval&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    TSignalRemoval& operator=(TSignalRemoval&& other) noexcept;
    TSignalRemoval(const TSignalRemoval&) = delete;
    TSignalRemoval& operator=(const TSignalRemoval&) = delete;

    // The handler forgets the file: it was renamed to its place, or removed.
    void Release();

  private:
    int slot_ = -1;
};

// From now on SIGINT, SIGTERM and SIGHUP (those not ignored from the start) remove the
// files of the TSignalRemoval objects that exist, then end the program with the status
// 128 + the signal's number, as a shell reports a program that the signal ended. The
// handler makes async-signal-safe calls alone: it unlinks a fixed list of names.
void RemoveTemporariesOnSignals();

// Removes the files of the folder open as `folder` whose names `ours` accepts, when they
// are regular files of the user's own that have not changed for a day: a program killed
// outright left them. A younger one may belong to a program under way. Errors are passed
// over: what cannot be removed now is left for a later run.
void RemoveStaleFiles(int folder, const std::function<bool(std::string_view name)>& ours);
