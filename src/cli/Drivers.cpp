#include "cli/Drivers.h"

#include "cli/Complain.h"
#include "cli/Inputs.h"
#include "cli/Progress.h"
#include "core/Errors.h"
#include "core/Helpers.h"
#include "run/LogState.h"
#include "run/PartialResult.h"

#include <iostream>
#include <set>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace {

// Tells what went wrong in the part of `path` read or merged: the lines left out and an
// error of the file; false when that fails the run (a line left out only under `strict`).
bool ReportFile(const std::string& path, const TFileAnalysis& analysis, bool strict) {
    bool good = true;
    if (analysis.LeftOut.Count > 0) {
        std::cerr << TerminalText(LeftOutMessage(path, analysis)) << '\n';
        good = !strict;
    }
    if (analysis.Error) {
        std::cerr << TerminalText(path + ": " + *analysis.Error) << '\n';
        good = false;
    }
    return good;
}

// Reads the admitted files in order; false when one stopped on an error, or left a line
// out under `strict`.
bool ReadFiles(TAnalysisRun& run, bool strict) {
    bool allRead = true;
    for (const std::string& path : run.Files().Paths()) {
        const TFileOutcome& outcome = run.ReadFile(path, ProgressFor(path));
        EndProgress(path);
        allRead = ReportFile(path, outcome.Analysis, strict) && allRead;
    }
    return allRead;
}

// Reads of the admitted files what `state` does not hold yet, then replaces the state file
// at `statePath` with everything; false when a file failed, or the state could not be kept.
bool ReadWithState(TAnalysisRun& run, TLogState& state, const std::string& statePath, bool strict) {
    bool allRead = true;
    TStateReading reading;
    reading.Progress = ProgressFor;
    reading.Warn = [](const std::string& message) { Complain(message); };
    reading.Read = [&](const std::string& path, const TFileAnalysis& part) {
        EndProgress(path);
        allRead = ReportFile(path, part, strict) && allRead;
    };
    if (!state.ReadFiles(run, reading)) {
        Complain("a file could not be read to a known point; the state \"" + statePath +
                 "\" is left as it was");
        return false;
    }
    try {
        state.Save(statePath, run);
    } catch (const EInOutError& error) {
        Complain(error.what());
        return false;
    }
    return allRead;
}

TCounted Outcome(bool allGood) {
    return allGood ? TCounted::Everything : TCounted::SomeFailed;
}

} // namespace

TCounted AnalyseLogs(TAnalysisRun& run, const TOptions& options) {
    TLogState state;
    if (options.State) {
        try {
            state.Load(*options.State, run);
        } catch (const EInOutError& error) {
            Complain(error.what());
            return TCounted::Nothing;
        }
    }
    const bool allTaken = AdmitInputs(run, options);
    // Under a state, logs that rotation just emptied are skipped as nothing to read yet: a
    // run given only such logs counts nothing new and gives what the state holds.
    if (run.Files().Rows().empty() && !(options.State && allTaken)) {
        Complain("no log file to analyse");
        return TCounted::Nothing;
    }
    const bool allRead = options.State ? ReadWithState(run, state, *options.State, options.Strict)
                                       : ReadFiles(run, options.Strict);
    return Outcome(allTaken && allRead);
}

TCounted MergePartialResults(TAnalysisRun& run, const TOptions& options) {
    bool allTaken = true;
    bool anyMerged = false;
    std::set<std::pair<dev_t, ino_t>> taken;
    TMergedPartials merged;
    for (const TInput& input : options.Inputs) {
        struct stat status {};
        if (::stat(input.Path.c_str(), &status) == 0 &&
            !taken.insert({status.st_dev, status.st_ino}).second) {
            Complain("\"" + input.Path + "\" is given twice; it is merged once");
            allTaken = false;
            continue;
        }
        const std::size_t files = run.Outcomes().size();
        try {
            MergePartialResult(run, input.Path, !anyMerged, &merged);
            anyMerged = true;
        } catch (const EInOutError& error) {
            Complain(error.what());
            allTaken = false;
            continue;
        }
        for (std::size_t file = files; file < run.Outcomes().size(); ++file)
            allTaken = ReportFile(run.Outcomes()[file].Path, run.Outcomes()[file].Analysis,
                                  options.Strict) &&
                       allTaken;
    }
    if (run.Outcomes().empty()) {
        Complain("no partial result to merge");
        return TCounted::Nothing;
    }
    return Outcome(allTaken);
}
