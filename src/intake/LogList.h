#pragma once
// The rows of the log list and the rule that admits a file into it. The main window shows
// the rows and turns each admission outcome into its message box; quorvane-cli admits the
// files of its command line through the same rule.

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

struct TLogRow {
    std::string Path;      // "Log Files": the path exactly as it was given
    std::string TimeRange; // "Time Range": GetTimeRangeText, computed once on admission
    std::string FileSize;  // "File Size": FormatByteSize(FileSizeOf(path)), computed once
};

enum class TAdmission {
    Added,
    Unsupported, // the probe refused the file (or it could not be read)
    Duplicate,   // a row already holds the path, letter case ignored
};

// The message for a file that was not added: "Unsupported file format : " followed by the
// path, or the path followed by " is already in the list."; empty for Added.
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

    // Whether a row's path equals `path` when letter case (A-Z, a-z) is ignored.
    bool Contains(const std::string& path) const;

    // Removes the rows at the given indices, in any order; indices past the end are ignored.
    // The other rows keep their order.
    void Remove(const std::vector<std::size_t>& rows);
    void Clear() {
        rows_.clear();
        folded_.clear();
    }

    const std::vector<TLogRow>& Rows() const { return rows_; }
    std::vector<std::string> Paths() const;

  private:
    std::vector<TLogRow> rows_;
    // The rows' paths as FoldedText: the duplicate test stays quick in a list of any length.
    std::unordered_set<std::string> folded_;
};
