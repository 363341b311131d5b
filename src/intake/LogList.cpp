/*
 * Keeps the admitted log files as rows and refuses a file that a row already holds. Add runs the
 * probe, the duplicate test and then Append, while standard input skips the probe. Each row has a
 * key at the same index in keys_, and the keys are repeated in two sets for quick lookup, so
 * whatever changes the rows must change all four containers together.
 */
#include "intake/LogList.h"

#include "core/Helpers.h"
#include "core/LogSource.h"
#include "core/SameText.h"
#include "intake/LogProbe.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

// Seven messages give five lines and then "... and 2 more files were not added."; an empty list
// gives an empty text.
std::string RefusalsMessage(const std::vector<std::string>& messages) {
    std::string text;
    const std::size_t listed = std::min(messages.size(), ListedRefusals);
    for (std::size_t i = 0; i < listed; ++i)
        text += (i > 0 ? "\n" : "") + messages[i];
    if (messages.size() > listed)
        text +=
            "\n... and " + std::to_string(messages.size() - listed) + " more files were not added.";
    return text;
}

namespace {

// The path as the duplicate test compares it.
std::string ComparedPath(std::string normal) {
#ifdef _WIN32
    return FoldedText(normal);
#else
    return normal;
#endif
}

TLogList::TFileKey KeyOf(const std::string& path) {
    namespace fs = std::filesystem;
    if (path == StandardInputName)
        return {path, std::nullopt};
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Resolves links in the part of the path that exists and tidies the rest by text alone. If
    // that fails, the whole path is tidied by text, with its links left unresolved.
    fs::path normal = fs::weakly_canonical(absolute, error);
    if (error)
        normal = absolute.lexically_normal();
    TLogList::TFileKey key{ComparedPath(normal.string()), std::nullopt};
    struct stat file {};
    // stat follows links, so a symbolic link gets the identity of its target. When it fails, the
    // key has a path only.
    if (::stat(path.c_str(), &file) == 0)
        key.Identity = TLogList::TIdentity(file.st_dev, file.st_ino);
    return key;
}

TAdmission AdmissionOf(TProbeVerdict verdict) {
    switch (verdict) {
    case TProbeVerdict::Supported:
        break;
    case TProbeVerdict::Missing:
        return TAdmission::Missing;
    case TProbeVerdict::Unreadable:
        return TAdmission::Unreadable;
    case TProbeVerdict::Unsupported:
        return TAdmission::Unsupported;
    }
    return TAdmission::Added;
}

// "Oct 10, 2000 - Oct 12, 2000"; one date when the log's first and last entries share it or
// either is not found.
std::string TimeRangeOf(const std::string& path) {
    std::string first = GetTimeRangeText(path);
    const std::string last = GetLastEntryDateText(path);
    // A compressed log shows its first date only, because GetLastEntryDateText finds no last line
    // in it.
    if (first.empty() || last.empty() || last == first)
        return first;
    return first + " - " + last;
}

TAdmissionResult Duplicate(const std::string& path) {
    return {TAdmission::Duplicate, path + " is already in the list."};
}

} // namespace

TAdmissionResult TLogList::Add(const std::string& given, const TLogFormat& format) {
    const std::string path = given == StandardInputName ? "./" + given : given;
    // The probe comes before the duplicate test, so a listed file that has since been deleted is
    // answered as Missing, not as Duplicate.
    TProbeOutcome probe = ProbeLogFile(path, format);
    if (probe.Verdict != TProbeVerdict::Supported)
        return {AdmissionOf(probe.Verdict), std::move(probe.Refusal)};
    if (Contains(path))
        return Duplicate(path);
    Append({path, TimeRangeOf(path), FormatByteSize(FileSizeOf(path))}, KeyOf(path));
    return {};
}

TAdmissionResult TLogList::AddStandardInput() {
    const std::string path(StandardInputName);
    if (Contains(path))
        return Duplicate(path);
    Append({path, {}, {}}, KeyOf(path));
    return {};
}

void TLogList::Append(TLogRow row, TFileKey key) {
    rows_.push_back(std::move(row));
    // The sets are filled before the key is moved into keys_, which would leave its path
    // unspecified.
    paths_.insert(key.Path);
    if (key.Identity)
        identities_.insert(*key.Identity);
    keys_.push_back(std::move(key));
}

bool TLogList::Contains(const std::string& path) const {
    const TFileKey key = KeyOf(path);
    // Either match is enough. A log replaced by a new file under the same name has another inode
    // but still matches by path; a hard link has another path but matches by identity.
    return paths_.contains(key.Path) || (key.Identity && identities_.contains(*key.Identity));
}

void TLogList::Remove(const std::vector<std::size_t>& rows) {
    // Marking first makes order and repeats harmless: of four rows, the indices 2, 0, 2 and 9
    // leave rows 1 and 3.
    std::vector<bool> removed(rows_.size(), false);
    for (const std::size_t row : rows)
        if (row < rows_.size())
            removed[row] = true;
    std::vector<TLogRow> kept;
    std::vector<TFileKey> keptKeys;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (removed[i]) {
            // Uses the key stored on admission, not a new one: the file may have been moved or
            // replaced since, and a new key would leave the old entry in the sets.
            paths_.erase(keys_[i].Path);
            if (keys_[i].Identity)
                identities_.erase(*keys_[i].Identity);
        } else {
            kept.push_back(std::move(rows_[i]));
            keptKeys.push_back(std::move(keys_[i]));
        }
    }
    rows_ = std::move(kept);
    keys_ = std::move(keptKeys);
}

void TLogList::Restore(std::vector<TLogRow> rows) {
    Clear();
    for (TLogRow& row : rows) {
        // Taken in a statement of its own, before the row is moved: as an argument beside
        // std::move(row) it might read a path already moved away. The key reflects the file system
        // as it is now, not as it was on admission.
        TFileKey key = KeyOf(row.Path);
        Append(std::move(row), std::move(key));
    }
}

std::vector<std::string> TLogList::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(rows_.size());
    for (const TLogRow& row : rows_)
        paths.push_back(row.Path);
    return paths;
}
