// quorvane-cli: the analysis and report of the desktop program, without a window, for
// scripts, scheduled jobs and benchmarks.

#include "cli/Choices.h"
#include "cli/Complain.h"
#include "cli/Drivers.h"
#include "cli/ExitStatus.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "core/Counts.h"
#include "core/Errors.h"
#include "core/ProgramFolders.h"
#include "core/Settings.h"
#include "core/TemporaryFiles.h"
#include "run/AnalysisRun.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

// A count that would pass the 64-bit range ends the run: no figure of it is given.
int main(int argc, char** argv) try {
    TOptions options;
    if (const std::optional<int> status = ParseArguments(argc, argv, options))
        return *status;

    AppDir = ExecutableFolder();
    // A report, state, partial result or download cut short by Ctrl+C or kill leaves no
    // file behind.
    RemoveTemporariesOnSignals();
    TAnalysisRun run;
    try {
        ApplyChoices(run, options);
    } catch (const EInOutError& error) {
        Complain(error.what()); // the country database
        return ExitFileError;
    } catch (const std::invalid_argument& error) {
        Complain(error.what());
        return ExitFileError;
    }
    // As in the desktop program, the report goes only into a folder that exists; the user's
    // default folder is made when the first report goes there.
    if (!options.NoReport && run.Info.ReportDir == DefaultFolder(ReportFolderSetting)) {
        std::error_code ignored;
        std::filesystem::create_directories(run.Info.ReportDir, ignored);
    }
    if (!options.NoReport && !std::filesystem::is_directory(run.Info.ReportDir)) {
        Complain("the report folder \"" + run.Info.ReportDir + "\" does not exist");
        return ExitFileError;
    }
    const TCounted counted =
        options.Merge ? MergePartialResults(run, options) : AnalyseLogs(run, options);
    if (counted == TCounted::Nothing) {
        // The JSON still tells why no file was read.
        if (options.Json && !run.Refused.empty())
            std::cout << run.Json();
        return ExitFileError;
    }
    const bool written = WriteOutputs(run, options);
    return counted == TCounted::Everything && written ? ExitOk : ExitFileError;
} catch (const ECountOverflow& error) {
    Complain(error.what());
    return ExitFileError;
}
