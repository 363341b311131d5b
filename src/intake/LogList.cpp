#include "intake/LogList.h"

#include "core/Helpers.h"
#include "core/LogSource.h"
#include "core/SameText.h"
#include "intake/LogProbe.h"

#include <algorithm>

std::string AdmissionMessage(TAdmission outcome, const std::string& path) {
    switch (outcome) {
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

TAdmission TLogList::Add(const std::string& given) {
    const std::string path = given == StandardInputName ? "./" + given : given;
    if (!IsSupportedLogFile(path))
        return TAdmission::Unsupported;
    if (Contains(path))
        return TAdmission::Duplicate;
    rows_.push_back({path, GetTimeRangeText(path), FormatByteSize(FileSizeOf(path))});
    folded_.insert(FoldedText(path));
    return TAdmission::Added;
}

TAdmission TLogList::AddStandardInput() {
    const std::string path(StandardInputName);
    if (Contains(path))
        return TAdmission::Duplicate;
    rows_.push_back({path, {}, {}});
    folded_.insert(FoldedText(path));
    return TAdmission::Added;
}

bool TLogList::Contains(const std::string& path) const {
    return folded_.contains(FoldedText(path));
}

void TLogList::Remove(const std::vector<std::size_t>& rows) {
    std::vector<bool> removed(rows_.size(), false);
    for (const std::size_t row : rows)
        if (row < rows_.size())
            removed[row] = true;
    std::vector<TLogRow> kept;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (removed[i])
            folded_.erase(FoldedText(rows_[i].Path));
        else
            kept.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(kept);
}

std::vector<std::string> TLogList::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(rows_.size());
    for (const TLogRow& row : rows_)
        paths.push_back(row.Path);
    return paths;
}
