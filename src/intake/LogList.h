#pragma once
// The rows of the log list and the rule that admits a file into it. The main window shows
// the rows and turns each admission outcome into its message box; quorvane-cli admits the
// files of its command line through the same rule.

#include "analysis/Tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct TLogRow {
    std::string Path; // "Log Files": the path exactly as it was given
    // "Time Range": the first entry's date (GetTimeRangeText) and, when another, the last
    // one's (GetLastEntryDateText) after " - "; computed once on admission
    std::string TimeRange;
    std::string FileSize; // "File Size": FormatByteSize(FileSizeOf(path)), computed once
};

enum class TAdmission {
    Added,
    Missing,     // no file by that name exists
    Unreadable,  // no regular file, or it cannot be opened, or its first read fails
    Unsupported, // the probe found no log of a known kind in it
    Duplicate,   // a row already holds the file (see TLogList::Contains)
};

// What an admission came to, and what the user is told of a file that was not added: the
// probe's refusal, naming its cause (see TProbeOutcome: "File not found: ...", a permission
// denied, no regular file, a read error, "Unsupported file format : " and the path), or the
// path followed by " is already in the list."; empty for Added.
struct TAdmissionResult {
    TAdmission Outcome = TAdmission::Added;
    std::string Message;

    bool operator==(TAdmission outcome) const { return Outcome == outcome; }
};

// How many refusals one message lists.
inline constexpr std::size_t ListedRefusals = 5;
// One message for the files of one step (a project) that were not added: the first
// ListedRefusals messages, one a line, then "... and <N> more files were not added."
std::string RefusalsMessage(const std::vector<std::string>& messages);

class TLogList {
  public:
    // Probes the file, then tests it against the rows, then adds it at the end. A file
    // named "-" is taken as "./-", so that only AddStandardInput names standard input.
    // `format`, when set, is the run's format: a file whose first lines it reads is a log.
    TAdmissionResult Add(const std::string& given, const TLogFormat& format = {});
    // Adds standard input (StandardInputName) at the end, unprobed, since looking at its
    // head would take it away; a second time it is a Duplicate.
    TAdmissionResult AddStandardInput();

    // Whether a row holds the file `path` names: a row's file is the same file (device and
    // inode) under any name, a hard link or another letter case on a file system that
    // ignores it among them; or a row's absolute path, normalised (".", ".." and links
    // resolved as far as they exist), equals that of `path`. Paths are compared with their
    // letter case, as the file systems of Linux keep it (A.log and a.log are two files);
    // on Windows, whose file systems ignore it, with the letters A-Z and a-z as one.
    // StandardInputName is only itself.
    bool Contains(const std::string& path) const;

    // Removes the rows at the given indices, in any order; indices past the end are ignored.
    // The other rows keep their order.
    void Remove(const std::vector<std::size_t>& rows);
    // Makes the list hold these rows, as an earlier Rows() gave them, without probing them
    // again: a removal taken back.
    void Restore(std::vector<TLogRow> rows);
    void Clear() {
        rows_.clear();
        keys_.clear();
        paths_.clear();
        identities_.clear();
    }

    const std::vector<TLogRow>& Rows() const { return rows_; }
    std::vector<std::string> Paths() const;

    // What the duplicate test compares: the absolute, normalised path as it is compared (see
    // Contains), and the file's device and inode where it has them.
    using TIdentity = std::pair<std::uint64_t, std::uint64_t>;
    struct TFileKey {
        std::string Path;
        std::optional<TIdentity> Identity;
    };

  private:
    void Append(TLogRow row, TFileKey key);

    std::vector<TLogRow> rows_;
    std::vector<TFileKey> keys_; // one a row, taken on admission
    // The rows' keys in sets: the duplicate test stays quick in a list of any length.
    std::unordered_set<std::string> paths_;
    std::set<TIdentity> identities_;
};
