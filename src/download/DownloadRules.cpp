/*
 * Holds the decisions around a download as functions that keep no state between calls: where a
 * file is stored, how long a transfer may take, whether the dialog's entries pass, and what
 * progress and address are shown. The naming functions look at the disk and the limits come from
 * the settings file; the others work on their arguments alone.
 */
#include "download/DownloadRules.h"

#include "analysis/Statistics.h"
#include "core/SameText.h"
#include "core/Settings.h"

#include <algorithm>
#include <filesystem>

namespace {

// A name that the file system cannot hold or reach counts as free: storing under it fails
// later, where that failure is reported.
bool FileExists(const std::string& path) {
    // The overload with an error code does not throw. Links are followed, so a link whose target
    // is gone counts as free.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

// The separator at the end is needed: MakeDownloadFileName joins folder and name without adding
// one.
std::string DownloadFolder(const std::string& appDir) {
    return DefaultFolder(DownloadFolderSetting, appDir) + PathSeparator;
}

std::string MakeDownloadFileName(const std::string& folder, const std::string& name) {
    const std::string candidate = folder + name;
    if (!FileExists(candidate))
        return candidate;
    // Only the last dot counts: a taken "day.tar.gz" is tried next as "day.tar0.gz", and a taken
    // "log" as "log0".
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (std::uint64_t n = 0;; ++n) {
        std::string numbered = folder + stem + std::to_string(n) + extension;
        if (!FileExists(numbered))
            return numbered;
    }
}

std::string MakeDownloadFileName(const std::string& name) {
    return MakeDownloadFileName(DownloadFolder(), name);
}

// The settings file is read at each call, so a changed time-out applies to the next transfer.
// Without a positive value the default of TTransferLimits stays.
TTransferLimits DownloadLimits() {
    TTransferLimits limits;
    const std::int32_t seconds =
        TSettingsFile(SettingsFilePath()).ReadInteger(DownloadTimeoutSetting);
    if (seconds > 0)
        limits.TotalSeconds = seconds;
    return limits;
}

// Only the entries of the chosen source are checked, and one failure does not hide the next. The
// port is tested just for being empty; ConvertPortText judges its digits.
std::string CheckDownloadInput(const TDownloadEntries& entries) {
    std::string lines;
    if (entries.Source == 0) {
        const std::string address = FoldedText(entries.HttpAddress);
        if (address.find("http://") == std::string::npos)
            lines += "* No found \"http://\" in URL.\r\n";
        if (entries.HttpLocalPath.empty())
            lines += "* Local Path is NULL.\r\n";
    } else {
        if (entries.FtpPort.empty())
            lines += "* Ftp port is NULL.\r\n";
        if (entries.FtpLocalPath.empty())
            lines += "* Local Path is NULL.\r\n";
    }
    return lines.empty() ? lines : "We found the follow error:\r\n\r\n" + lines;
}

std::int32_t ConvertPortText(std::string_view text) {
    // The whole-number rule of the settings.
    return IntegerValue(text);
}

std::optional<std::int32_t> DownloadProgressPosition(std::int64_t received,
                                                     std::int64_t announced) {
    // Also keeps the division from 0 / 0, whose result has no integer value. With a size, 1 of 8
    // bytes is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
    if (announced == 0)
        return std::nullopt;
    return static_cast<std::int32_t>(
        RoundHalfEven(static_cast<double>(received) / static_cast<double>(announced) * 100.0));
}

std::string MaskPassword(std::string_view address) {
    const std::size_t scheme = address.find("://");
    const std::size_t begin = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t colon = address.find_first_of(":/?#", begin);
    if (colon == std::string_view::npos || address[colon] != ':')
        return std::string(address);
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at < colon)
        return std::string(address);
    return std::string(address.substr(0, colon + 1)) + "***" + std::string(address.substr(at));
}
