#pragma once
// The rows of the log list and the rule that admits a file into it. The main window shows
// the rows and turns each admission outcome into its message box; quorvane-cli admits the
// files of its command line through the same rule.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct TLogRow {
    std::string Path;      // "Log Files": the path exactly as it was given
    std::string TimeRange; // "Time Range": GetTimeRangeText, computed once on admission
    std::string FileSize;  // "File Size": FormatByteSize(FileSizeOf(path)), computed once
};

enum class TAdmission {
    Added,
    Missing,     // no file by that name exists
    Unsupported, // the probe refused the file (or it could not be read)
    Duplicate,   // a row already holds the file (see TLogList::Contains)
};

// The message for a file that was not added: "Unsupported file format : " followed by the
// path (for a missing file too), or the path followed by " is already in the list.";
// empty for Added.
std::string AdmissionMessage(TAdmission outcome, const std::string& path);

// How many refusals one message lists.
inline constexpr std::size_t ListedRefusals = 5;
// One message for the files of one step (a project) that were not added: the first
// ListedRefusals messages, one a line, then "... and <N> more files were not added."
std::string RefusalsMessage(const std::vector<std::string>& messages);

class TLogList {
  public:
    // Probes the file, then tests it against the rows, then adds it at the end. A file
    // named "-" is taken as "./-", so that only AddStandardInput names standard input.
    TAdmission Add(const std::string& given);
    // Adds standard input (StandardInputName) at the end, unprobed, since looking at its
    // head would take it away; a second time it is a Duplicate.
    TAdmission AddStandardInput();

    // Whether a row holds the file `path` names: a row's absolute path, normalised (".",
    // ".." and links resolved as far as they exist), equals that of `path` when letter case
    // (A-Z, a-z) is ignored, or a row's file is the same file (device and inode) under
    // another name, a hard link among them. StandardInputName is only itself.
    bool Contains(const std::string& path) const;

    // Removes the rows at the given indices, in any order; indices past the end are ignored.
    // The other rows keep their order.
    void Remove(const std::vector<std::size_t>& rows);
    void Clear() {
        rows_.clear();
        keys_.clear();
        folded_.clear();
        identities_.clear();
    }

    const std::vector<TLogRow>& Rows() const { return rows_; }
    std::vector<std::string> Paths() const;

    // What the duplicate test compares: the absolute, normalised path as FoldedText, and the
    // file's device and inode where it has them.
    using TIdentity = std::pair<std::uint64_t, std::uint64_t>;
    struct TFileKey {
        std::string Folded;
        std::optional<TIdentity> Identity;
    };

  private:
    void Append(TLogRow row, TFileKey key);

    std::vector<TLogRow> rows_;
    std::vector<TFileKey> keys_; // one a row, taken on admission
    // The rows' keys in sets: the duplicate test stays quick in a list of any length.
    std::unordered_set<std::string> folded_;
    std::set<TIdentity> identities_;
};
