#include "intake/LogList.h"

#include "core/Helpers.h"
#include "core/LogSource.h"
#include "core/SameText.h"
#include "intake/LogProbe.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

std::string AdmissionMessage(TAdmission outcome, const std::string& path) {
    switch (outcome) {
    case TAdmission::Missing:
    case TAdmission::Unsupported:
        return "Unsupported file format : " + path;
    case TAdmission::Duplicate:
        return path + " is already in the list.";
    case TAdmission::Added:
        break;
    }
    return {};
}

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

TLogList::TFileKey KeyOf(const std::string& path) {
    namespace fs = std::filesystem;
    if (path == StandardInputName)
        return {path, std::nullopt};
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    fs::path normal = fs::weakly_canonical(absolute, error);
    if (error)
        normal = absolute.lexically_normal();
    TLogList::TFileKey key{FoldedText(normal.string()), std::nullopt};
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0)
        key.Identity = TLogList::TIdentity(file.st_dev, file.st_ino);
    return key;
}

bool IsMissing(const std::string& path) {
    std::error_code error;
    return !std::filesystem::exists(path, error) && !error;
}

} // namespace

TAdmission TLogList::Add(const std::string& given) {
    const std::string path = given == StandardInputName ? "./" + given : given;
    if (!IsSupportedLogFile(path))
        return IsMissing(path) ? TAdmission::Missing : TAdmission::Unsupported;
    if (Contains(path))
        return TAdmission::Duplicate;
    Append({path, GetTimeRangeText(path), FormatByteSize(FileSizeOf(path))}, KeyOf(path));
    return TAdmission::Added;
}

TAdmission TLogList::AddStandardInput() {
    const std::string path(StandardInputName);
    if (Contains(path))
        return TAdmission::Duplicate;
    Append({path, {}, {}}, KeyOf(path));
    return TAdmission::Added;
}

void TLogList::Append(TLogRow row, TFileKey key) {
    rows_.push_back(std::move(row));
    folded_.insert(key.Folded);
    if (key.Identity)
        identities_.insert(*key.Identity);
    keys_.push_back(std::move(key));
}

bool TLogList::Contains(const std::string& path) const {
    const TFileKey key = KeyOf(path);
    return folded_.contains(key.Folded) || (key.Identity && identities_.contains(*key.Identity));
}

void TLogList::Remove(const std::vector<std::size_t>& rows) {
    std::vector<bool> removed(rows_.size(), false);
    for (const std::size_t row : rows)
        if (row < rows_.size())
            removed[row] = true;
    std::vector<TLogRow> kept;
    std::vector<TFileKey> keptKeys;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (removed[i]) {
            folded_.erase(keys_[i].Folded);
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

std::vector<std::string> TLogList::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(rows_.size());
    for (const TLogRow& row : rows_)
        paths.push_back(row.Path);
    return paths;
}
