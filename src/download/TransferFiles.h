#pragma once
// The files of a transfer: new files under unique names that nobody can guess or take
// first, the move of a finished file to its place without overwriting anything, and the
// removal of files that a transfer cut short left behind.

#include "core/TemporaryFiles.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

// The hidden file that a download is written to beside its target, which it becomes once
// whole: PartFilePrefix, 16 hex digits, PartFileSuffix.
inline constexpr std::string_view PartFilePrefix = ".quorvane-";
inline constexpr std::string_view PartFileSuffix = ".part";

// A new file "<prefix><16 random hex digits><suffix>" in `folder`, created atomically (it
// cannot have existed before) and open for writing. It is removed again when the object
// goes, unless Keep() was called, and when a signal ends the program (see
// RemoveTemporariesOnSignals in core/TemporaryFiles.h).
class TTransferFile {
  public:
    // `ownerOnly` gives the file to its owner alone (for the shared temporary folder);
    // otherwise it gets the usual permissions of a new file. Throws EInOutError.
    TTransferFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                  bool ownerOnly);
    ~TTransferFile();
    TTransferFile(const TTransferFile&) = delete;
    TTransferFile& operator=(const TTransferFile&) = delete;

    const std::string& Path() const { return path_; }
    std::FILE* Stream() const { return stream_; }
    // Flushes and closes the stream; false when something could not be written.
    bool Close();
    // The file stays on disk when the object goes, or a signal ends the program.
    void Keep();

  private:
    std::string path_;
    std::FILE* stream_ = nullptr;
    bool kept_ = false;
    TSignalRemoval removal_;
};

// Moves a file to `to`, which must not exist: nothing is ever overwritten. Works across
// file systems (a copy, then the source is removed). Returns the error, none when moved;
// on an error the source stays as it was.
std::error_code MoveFileNoReplace(const std::string& from, const std::string& to);

// Removes the part files in `folder` (named as above, regular files of the user's own) that
// have not changed for a day: a program that was killed outright left them. A younger one
// may belong to a download under way.
void RemoveStalePartFiles(const std::string& folder);
