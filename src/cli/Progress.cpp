/*
 * Draws the progress of a reading on standard error: ProgressFor hands out a TProgressBar as the
 * callback, or an empty function where no bar is wanted, and EndProgress wipes the line under the
 * same condition.
 */
#include "cli/Progress.h"

#include "core/Helpers.h"
#include "core/LogSource.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace {

// A progress bar on one line of the terminal, redrawn when the figure changes.
class TProgressBar {
  public:
    explicit TProgressBar(const std::string& path)
        : name_(TerminalText(std::filesystem::path(path).filename().string())) {}

    void operator()(std::uint64_t done, std::uint64_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == shown_)
            return;
        shown_ = percent;
        constexpr int width = 30;
        const int filled = percent * width / 100;
        // The precision cuts the row of # to the filled part, and the width pads an empty string
        // to the rest: 25% gives 7 signs and 23 blanks.
        std::fprintf(stderr, "\r[%.*s%*s] %3d%% %s", filled, "##############################",
                     width - filled, "", percent, name_.c_str());
        std::fflush(stderr);
    }

  private:
    std::string name_;
    // No percentage is -1, so the first call draws even at 0%.
    int shown_ = -1;
};

bool ShowsProgress(const std::string& path) {
    return isatty(STDERR_FILENO) != 0 && path != StandardInputName;
}

} // namespace

TReadProgress ProgressFor(const std::string& path) {
    return ShowsProgress(path) ? TReadProgress(TProgressBar(path)) : TReadProgress();
}

void EndProgress(const std::string& path) {
    if (ShowsProgress(path))
        std::fputs("\r\033[K", stderr);
}
