#include "cli/Inputs.h"

#include "cli/Complain.h"
#include "core/Errors.h"
#include "core/LogSource.h"
#ifdef QUORVANE_NET
#include "core/ProgramFolders.h"
#include "download/DownloadRules.h"
#include "download/FetchLog.h"
#include "download/TransferFiles.h"
#endif
#include "intake/ProjectFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

#ifdef QUORVANE_NET
// The password for the users that --fetch addresses name, given apart from the addresses:
// the first line of standard input with --password-stdin, else QUORVANE_PASSWORD.
std::optional<std::string> SeparatePassword(const TOptions& options) {
    if (options.PasswordFromStdin) {
        std::string line;
        std::getline(std::cin, line);
        if (line.ends_with('\r'))
            line.pop_back();
        return line;
    }
    if (const char* password = std::getenv("QUORVANE_PASSWORD"))
        return password;
    return std::nullopt;
}
#endif

// A log that rotation just emptied or created: nothing in it to read yet.
bool IsEmptyFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) == 0 && !error;
}

} // namespace

bool AdmitInputs(TAnalysisRun& run, const TOptions& options) {
    bool allTaken = true;
#ifdef QUORVANE_NET
    // Only a run that fetches waits for standard input.
    const bool fetches = std::ranges::any_of(
        options.Inputs, [](const TInput& input) { return input.Kind == TInput::TKind::Fetch; });
    const std::optional<std::string> password = fetches ? SeparatePassword(options) : std::nullopt;
    TTransferLimits limits;
    if (fetches) {
        // The download folder is made for the first fetch; part files that a killed run
        // left behind go first.
        std::error_code ignored;
        std::filesystem::create_directories(DownloadFolder(), ignored);
        RemoveStalePartFiles(DownloadFolder());
        limits = DownloadLimits();
        if (options.TimeoutSeconds)
            limits.TotalSeconds = *options.TimeoutSeconds;
    }
#endif
    const auto admit = [&](const std::string& path) {
        const TAdmissionResult admission = run.Admit(path);
        if (admission == TAdmission::Unsupported && options.State && IsEmptyFile(path)) {
            // Read once it has lines, by the run that finds them.
        } else if (admission != TAdmission::Added) {
            Complain(admission.Message);
            TFileOutcome refused{path, {}};
            refused.Analysis.Error = admission.Message;
            run.Refused.push_back(std::move(refused));
            allTaken = false;
        }
    };
    for (const TInput& input : options.Inputs) {
        switch (input.Kind) {
        case TInput::TKind::File:
            if (input.Path == StandardInputName) {
                if (run.AdmitStandardInput() != TAdmission::Added) {
                    Complain("standard input (\"-\") can be read only once");
                    allTaken = false;
                }
            } else {
                admit(input.Path);
            }
            break;
        case TInput::TKind::Fetch: {
#ifdef QUORVANE_NET
            const TFetchOutcome fetched =
                FetchLog({input.Path, DownloadFolder(), password, limits});
            // The address is shown with its password hidden, wherever it is shown.
            if (fetched.File.empty()) {
                Complain("cannot fetch " + MaskPassword(input.Path) + ": " + fetched.Message);
                allTaken = false;
            } else {
                admit(fetched.File);
            }
#else
            Complain("this build cannot download (built without libcurl)");
            allTaken = false;
#endif
            break;
        }
        case TInput::TKind::Project:
            try {
                for (const std::string& path : ReadProjectFile(input.Path))
                    admit(path);
            } catch (const EInOutError& error) {
                Complain(error.what());
                allTaken = false;
            }
            break;
        }
    }
    return allTaken;
}
