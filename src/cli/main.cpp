// quorvane-cli: the analysis and report of the desktop program, without a window, for
// scripts, scheduled jobs and benchmarks.

#include "analysis/Statistics.h"
#include "core/Counts.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Helpers.h"
#include "core/LogSource.h"
#include "core/ProgramFolders.h"
#include "core/Settings.h"
#include "core/TextLineReader.h"
#include "core/Unit_Util.h"
#include "core/Version.h"
#include "core/Workers.h"
#ifdef QUORVANE_NET
#include "download/DownloadRules.h"
#include "download/FetchLog.h"
#include "download/TransferFiles.h"
#endif
#include "core/ReplaceFile.h"
#include "intake/ProjectFile.h"
#include "run/AnalysisRun.h"
#include "run/LogState.h"
#include "run/PartialResult.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;

constexpr const char* UsageText =
    "Usage: quorvane-cli [--json] [--report DIR] [--domain NAME] [--no-report] [--strict]\n"
    "                    [--from TIME] [--to TIME] [--time-zone HOURS]\n"
    "                    [--session-minutes N] [--format html|csv] [--memory MB]\n"
    "                    [--threads N] [--timeout SECONDS] [--password-stdin]\n"
    "                    [--save-partial FILE] [--state FILE]\n"
    "                    [FILE | - | --project FILE.qlx | --fetch URL]...\n"
    "       quorvane-cli --merge [--json] [--report DIR] [--domain NAME] [--no-report]\n"
    "                    [--format html|csv] [--memory MB] [--save-partial FILE]\n"
    "                    PARTIAL...\n"
    "Analyses web server access logs (NCSA common and combined) as one run and writes\n"
    "the report. A log compressed with gzip (such as access.log.2.gz) is read as it\n"
    "is decompressed; \"-\" reads a log from standard input.\n"
    "\n"
    "  --json      print the results and the outcome of each file as JSON\n"
    "              (without it, a summary of the figures is printed)\n"
    "  --project FILE.qlx\n"
    "              analyse the log files of a log project, in its order\n"
    "  --fetch URL download a log into the folder \"DownloadFiles\" (see Files below)\n"
    "              and analyse it: http://[USER@]HOST/PATH, https://[USER@]HOST/PATH or\n"
    "              ftp://[USER@]HOST[:PORT]/PATH (PATH from the log-in folder, %2F at\n"
    "              its start for the root). A name taken already gets a number:\n"
    "              access.log, access0.log, access1.log, ...\n"
    "              Credentials: best in ~/.netrc (readable by you alone), used for the\n"
    "              host of a URL that names no user; for a URL that names one, the\n"
    "              password from --password-stdin or the environment variable\n"
    "              QUORVANE_PASSWORD. A password written into the URL\n"
    "              (USER:PASSWORD@HOST) works too, but every user of the machine can\n"
    "              read it in the list of processes.\n"
    "  --password-stdin\n"
    "              read the password for the users named in --fetch URLs from the\n"
    "              first line of standard input\n"
    "  --timeout SECONDS\n"
    "              stop a download that has not ended after SECONDS (default: the\n"
    "              \"timeout\" setting of the [FTP] section of qlx.ini, else an hour)\n"
    "  --report DIR\n"
    "              write the report into DIR, which must exist (default: the \"Save\"\n"
    "              setting of qlx.ini, else the folder \"report\"; see Files below)\n"
    "  --domain NAME\n"
    "              the web site named on the report (default: the \"domain\" setting)\n"
    "  --from TIME, --to TIME\n"
    "              count only the lines whose time (after --time-zone) lies in the range,\n"
    "              both ends included: YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS\n"
    "              (a date alone: its first second for --from, its last for --to)\n"
    "  --time-zone HOURS\n"
    "              shift every time by whole HOURS, -24 to 24 (default: the \"TimeZone\"\n"
    "              setting of qlx.ini, else 0)\n"
    "  --session-minutes N\n"
    "              the visitor session timeout, whole minutes above 0 (default: the\n"
    "              \"Sessions\" setting, else 30)\n"
    "  --memory MB the megabytes the tables of the run may take together (default: the\n"
    "              \"MemoryMB\" setting, else 180); past them, the tables keep the\n"
    "              entries with the most hits and estimate the rest, with error bounds\n"
    "  --threads N the worker threads that read a log, from 0 (automatic) to 256\n"
    "              (default: the environment variable QUORVANE_THREADS, else the\n"
    "              \"Threads\" setting, else as many as the CPUs that the affinity and\n"
    "              the cgroup's CPU quota leave the process); the results are the same\n"
    "              at every count\n"
    "  --format html|csv\n"
    "              write the report as HTML pages (the default) or as CSV files for\n"
    "              spreadsheet programs: summary.csv and one file per table\n"
    "  --no-report count only, write no report\n"
    "  --save-partial FILE\n"
    "              also write everything the run counted into FILE (\"-\": standard\n"
    "              output), a partial result that --merge adds to others\n"
    "  --merge     the files given are partial results: merge them into one result, the\n"
    "              same as one run over all their logs, and report on it as usual; the\n"
    "              partial results must have been counted with the same --from, --to,\n"
    "              --time-zone and --session-minutes, which they bring along\n"
    "  --state FILE\n"
    "              incremental run: read of each log only what FILE does not hold yet\n"
    "              (the lines added since, a log renamed, compressed or copied and\n"
    "              emptied by rotation included), add it to what FILE holds, report on\n"
    "              everything, and keep it in FILE for the next run (created when\n"
    "              missing; replaced whole, never left half-written)\n"
    "  --strict    treat a line left out as a failure (exit status 1)\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Log files enter the run as in the desktop program's log list: a file the quick\n"
    "format test refuses, or a path already taken (letter case ignored), is reported\n"
    "and skipped.\n"
    "\n"
    "A line whose time or bytes cannot be read is left out of every figure, and the\n"
    "reading goes on; for each file with such lines, their number and the first of them\n"
    "are reported on standard error, and --json lists the first ten.\n"
    "\n"
    "Files: qlx.ini (the settings of the desktop program) and the folders \"report\"\n"
    "and \"DownloadFiles\" lie beside the program in a program folder that can be\n"
    "written (such as the build folder); for an installed program, or a read-only\n"
    "folder, qlx.ini lies in $XDG_CONFIG_HOME/quorvane (default ~/.config/quorvane)\n"
    "and the two folders in $XDG_DATA_HOME/quorvane (default ~/.local/share/quorvane).\n"
    "\n"
    "Exit status: 0 when every file was taken and read to its end (lines left out or\n"
    "not, without --strict), 1 when a file or project was refused or unreadable, a\n"
    "download failed, a file stopped on an error, a line was left out under --strict,\n"
    "no file was left to analyse, the report folder is missing or could not be\n"
    "written, or a partial result or state was refused or could not be written, 2 for\n"
    "a usage error, 128 + the signal's number when SIGINT or SIGTERM ended it (a\n"
    "download under way leaves no file behind, a state file is left as it was).\n";

// A log file, a project file whose log files are taken in its order, or the address of a
// log to download.
struct TInput {
    enum class TKind { File, Project, Fetch };
    std::string Path;
    TKind Kind = TKind::File;
};

struct TOptions {
    bool Json = false;
    std::vector<TInput> Inputs;
    std::optional<std::string> ReportDir;
    std::optional<std::string> Domain;
    bool NoReport = false;
    TReportFormat Format = TReportFormat::Html;
    bool Strict = false; // a line left out fails the run
    std::optional<std::int32_t> TimeoutSeconds;
    bool PasswordFromStdin = false;
    std::optional<std::int64_t> From; // whole seconds since 30 December 1899
    std::optional<std::int64_t> To;
    std::optional<std::int32_t> TimeZoneHours;
    std::optional<std::int32_t> SessionMinutes;
    std::optional<std::int32_t> MemoryMegabytes;
    unsigned Threads = 0;                   // 0: automatic
    std::optional<std::string> SavePartial; // "-": standard output
    bool Merge = false;                     // the inputs are partial results
    std::optional<std::string> State;
};

// A message on standard error. Outside text in it (paths, a server's reply, a log's field)
// reaches the terminal with its control characters escaped.
void Complain(std::string_view message) {
    std::cerr << "quorvane-cli: " << TerminalText(message) << '\n';
}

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
        std::fprintf(stderr, "\r[%.*s%*s] %3d%% %s", filled, "##############################",
                     width - filled, "", percent, name_.c_str());
        std::fflush(stderr);
    }

  private:
    std::string name_;
    int shown_ = -1;
};

void PrintSummary(const TAnalysisRun& run) {
    for (const auto& [label, value] : run.SummaryRows())
        std::printf("%-28s %s\n", label.c_str(), value.c_str());
}

// The run's choices: the options given, else the settings of the desktop program. Throws
// EConvertError when the stored session minutes are no whole number, as the dialogs do.
void ApplyChoices(TAnalysisRun& run, const TOptions& options) {
    const TSettingsFile settings(SettingsFilePath());
    run.Info.SessionMinutes = options.SessionMinutes
                                  ? *options.SessionMinutes
                                  : IntegerValue(settings.ReadString(SessionsSetting));
    SetTimeZone(run.Info, options.TimeZoneHours ? std::to_string(*options.TimeZoneHours)
                                                : settings.ReadString(TimeZoneSetting));
    if (options.From || options.To)
        run.Info.Range = TTimeRange{options.From, options.To};
    run.Info.ReportDir = options.ReportDir.value_or(settings.ReadFolder(ReportFolderSetting));
    run.Info.DomainName = options.Domain.value_or(settings.ReadString(DomainSetting));
    run.Info.ReportFormat = options.Format;
    run.Budget.SetLimit(MemoryBudgetBytes(
        options.MemoryMegabytes.value_or(settings.ReadInteger(MemoryBudgetSetting))));
    run.Threads = WorkerCount(options.Threads, settings.ReadInteger(ThreadsSetting));
    run.Templates = TemplateFolder();
    // The detail tables feed only the report, the JSON and what is kept for later runs;
    // counting alone goes without.
    run.GatherDetails =
        options.Json || !options.NoReport || options.SavePartial || options.Merge || options.State;
}

// YYYY-MM-DD, then optionally T (or a blank) and HH:MM or HH:MM:SS, in whole seconds since
// 30 December 1899; a date alone is its first second, or its last with `endOfDay`.
std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay) {
    const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
        if (text.size() < at + digits)
            return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    TDateTimeParts parts;
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    parts.Year = *year;
    parts.Month = *month;
    parts.Day = *day;
    if (text.size() == 10) {
        if (endOfDay) {
            parts.Hour = 23;
            parts.Minute = 59;
            parts.Second = 59;
        }
        return EncodeSeconds(parts);
    }
    const auto hour = number(11, 2), minute = number(14, 2);
    if ((text[10] != 'T' && text[10] != ' ') || !hour || !minute || text[13] != ':')
        return std::nullopt;
    parts.Hour = *hour;
    parts.Minute = *minute;
    if (text.size() == 19) {
        const auto second = number(17, 2);
        if (text[16] != ':' || !second)
            return std::nullopt;
        parts.Second = *second;
    } else if (text.size() != 16) {
        return std::nullopt;
    }
    return EncodeSeconds(parts);
}

// What cannot go together among the options given.
std::optional<std::string> Conflict(const TOptions& options) {
    const bool readsStandardInput = std::ranges::any_of(options.Inputs, [](const TInput& input) {
        return input.Kind == TInput::TKind::File && input.Path == StandardInputName;
    });
    if (options.Merge) {
        if (options.State)
            return "--merge and --state cannot go together";
        if (options.From || options.To || options.TimeZoneHours || options.SessionMinutes)
            return "--merge takes --from, --to, --time-zone and --session-minutes from the "
                   "partial results";
        if (readsStandardInput || std::ranges::any_of(options.Inputs, [](const TInput& input) {
                return input.Kind != TInput::TKind::File;
            }))
            return "--merge takes partial result files only";
    }
    if (options.State && readsStandardInput)
        return "--state cannot follow standard input (\"-\")";
    if (options.SavePartial == StandardInputName && (options.Json || readsStandardInput))
        return "--save-partial - writes to standard output: not with --json or \"-\"";
    return std::nullopt;
}

// The options of the command line; an exit status when the program ends with them (help,
// version, usage error).
std::optional<int> ParseArguments(int argc, char** argv, TOptions& options) {
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options.Inputs.push_back({std::string(arg), TInput::TKind::File});
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--project" || arg == "--fetch") {
            if (++i == argc) {
                Complain(std::string(arg) + " needs a value");
                std::cerr << UsageText;
                return ExitUsage;
            }
            options.Inputs.push_back(
                {argv[i], arg == "--project" ? TInput::TKind::Project : TInput::TKind::Fetch});
        } else if (arg == "--report" || arg == "--domain" || arg == "--save-partial" ||
                   arg == "--state") {
            if (++i == argc) {
                Complain(std::string(arg) + " needs a value");
                std::cerr << UsageText;
                return ExitUsage;
            }
            (arg == "--report"         ? options.ReportDir
             : arg == "--domain"       ? options.Domain
             : arg == "--save-partial" ? options.SavePartial
                                       : options.State) = argv[i];
        } else if (arg == "--merge") {
            options.Merge = true;
        } else if (arg == "--memory") {
            options.MemoryMegabytes = ++i < argc ? WholeNumber(argv[i], 1, 1 << 20) : std::nullopt;
            if (!options.MemoryMegabytes) {
                Complain("--memory needs whole megabytes from 1 to 1048576");
                std::cerr << UsageText;
                return ExitUsage;
            }
        } else if (arg == "--threads") {
            const std::optional<unsigned> threads =
                ++i < argc ? ParseWorkerCount(argv[i]) : std::nullopt;
            if (!threads) {
                Complain("--threads needs a whole number from 0 to " + std::to_string(MaxWorkers));
                std::cerr << UsageText;
                return ExitUsage;
            }
            options.Threads = *threads;
        } else if (arg == "--timeout" || arg == "--session-minutes") {
            const std::optional<std::int32_t> value =
                ++i < argc ? WholeNumber(argv[i], 1, std::numeric_limits<std::int32_t>::max())
                           : std::nullopt;
            if (!value) {
                Complain(std::string(arg) + " needs a whole number of " +
                         (arg == "--timeout" ? "seconds" : "minutes") + " above 0");
                std::cerr << UsageText;
                return ExitUsage;
            }
            (arg == "--timeout" ? options.TimeoutSeconds : options.SessionMinutes) = value;
        } else if (arg == "--time-zone") {
            options.TimeZoneHours = ++i < argc ? WholeNumber(argv[i], -24, 24) : std::nullopt;
            if (!options.TimeZoneHours) {
                Complain("--time-zone needs whole hours from -24 to 24");
                std::cerr << UsageText;
                return ExitUsage;
            }
        } else if (arg == "--from" || arg == "--to") {
            const std::optional<std::int64_t> time =
                ++i < argc ? ParseIsoTime(argv[i], arg == "--to") : std::nullopt;
            if (!time) {
                Complain(std::string(arg) +
                         " needs a date and time: YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
                         "YYYY-MM-DDTHH:MM:SS");
                std::cerr << UsageText;
                return ExitUsage;
            }
            (arg == "--from" ? options.From : options.To) = time;
        } else if (arg == "--format") {
            const std::string_view format = ++i < argc ? argv[i] : "";
            if (format != "html" && format != "csv") {
                Complain("--format needs html or csv");
                std::cerr << UsageText;
                return ExitUsage;
            }
            options.Format = format == "csv" ? TReportFormat::Csv : TReportFormat::Html;
        } else if (arg == "--password-stdin") {
            options.PasswordFromStdin = true;
        } else if (arg == "--no-report") {
            options.NoReport = true;
        } else if (arg == "--strict") {
            options.Strict = true;
        } else if (arg == "--help") {
            std::cout << UsageText;
            return ExitOk;
        } else if (arg == "--version") {
            std::cout << ProductName << " v" << VersionNumberText << " build " << VersionBuildText
                      << '\n';
            return ExitOk;
        } else {
            Complain("unknown option '" + std::string(arg) + "'");
            std::cerr << UsageText;
            return ExitUsage;
        }
    }
    if (options.Inputs.empty()) {
        Complain("no log file given");
        std::cerr << UsageText;
        return ExitUsage;
    }
    if (const std::optional<std::string> conflict = Conflict(options)) {
        Complain(*conflict);
        std::cerr << UsageText;
        return ExitUsage;
    }
    if (options.PasswordFromStdin && std::ranges::any_of(options.Inputs, [](const TInput& input) {
            return input.Kind == TInput::TKind::File && input.Path == StandardInputName;
        })) {
        Complain("--password-stdin and \"-\" cannot both read standard input");
        std::cerr << UsageText;
        return ExitUsage;
    }
    return std::nullopt;
}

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

bool IsEmptyFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) == 0 && !error;
}

// Admits the files of every input into the run, in order; false when one was refused or
// could not be had.
bool AdmitInputs(TAnalysisRun& run, const TOptions& options) {
    bool allTaken = true;
#ifdef QUORVANE_NET
    // Only a run that fetches waits for standard input.
    const bool fetches = std::ranges::any_of(
        options.Inputs, [](const TInput& input) { return input.Kind == TInput::TKind::Fetch; });
    const std::optional<std::string> password = fetches ? SeparatePassword(options) : std::nullopt;
    TTransferLimits limits;
    if (fetches) {
        // Part files that a killed run left behind go first.
        RemoveStalePartFiles(DownloadFolder());
        limits = DownloadLimits();
        if (options.TimeoutSeconds)
            limits.TotalSeconds = *options.TimeoutSeconds;
    }
#endif
    const auto admit = [&](const std::string& path) {
        const TAdmission admission = run.Admit(path);
        if (admission == TAdmission::Missing) {
            Complain(OpenErrorText(path, ENOENT));
            allTaken = false;
        } else if (admission == TAdmission::Unsupported && options.State && IsEmptyFile(path)) {
            // A log that rotation just emptied or created: nothing in it to read yet.
        } else if (admission != TAdmission::Added) {
            Complain(AdmissionMessage(admission, path));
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

// Whether reading `path` shows a progress bar: when standard error is a terminal, and not
// for standard input, which has no size to show a share of.
bool ShowsProgress(const std::string& path) {
    return isatty(STDERR_FILENO) != 0 && path != StandardInputName;
}

TReadProgress ProgressFor(const std::string& path) {
    return ShowsProgress(path) ? TReadProgress(TProgressBar(path)) : TReadProgress();
}

// Clears the line of the progress bar of `path`.
void EndProgress(const std::string& path) {
    if (ShowsProgress(path))
        std::fputs("\r\033[K", stderr);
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

// Merges the partial results given into the run, the first bringing the counting choices;
// false when one was refused or reports a failure of its own.
bool MergeInputs(TAnalysisRun& run, const TOptions& options) {
    bool allTaken = true;
    bool anyMerged = false;
    std::set<std::pair<dev_t, ino_t>> taken;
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
            MergePartialResult(run, input.Path, !anyMerged);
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
    return allTaken;
}

// Writes the run's partial result to `path`, "-" being standard output; false when it
// cannot be written.
bool SavePartial(const TAnalysisRun& run, const std::string& path) {
    const std::string data = PartialResultData(run);
    if (path == StandardInputName) {
        if (std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
            std::fflush(stdout) == 0)
            return true;
        Complain("cannot write the partial result to standard output");
        return false;
    }
    try {
        ReplaceFileContent(path, data);
        return true;
    } catch (const EInOutError& error) {
        Complain(error.what());
        return false;
    }
}

} // namespace

// A count that would pass the 64-bit range ends the run: no figure of it is given.
int main(int argc, char** argv) try {
    TOptions options;
    if (const std::optional<int> status = ParseArguments(argc, argv, options))
        return *status;

    AppDir = ExecutableFolder();
    MakeUserFolders();
#ifdef QUORVANE_NET
    // A download cut short by Ctrl+C or kill leaves no file behind.
    RemoveTransferFilesOnSignals();
#endif
    TAnalysisRun run;
    try {
        ApplyChoices(run, options);
    } catch (const EConvertError& error) {
        Complain(std::string("the \"Sessions\" setting: ") + error.what());
        return ExitFileError;
    }
    // As in the desktop program, the report goes only into a folder that exists.
    if (!options.NoReport && !std::filesystem::is_directory(run.Info.ReportDir)) {
        Complain("the report folder \"" + run.Info.ReportDir + "\" does not exist");
        return ExitFileError;
    }
    int status = ExitOk;
    if (options.Merge) {
        if (!MergeInputs(run, options))
            status = ExitFileError;
        if (run.Outcomes().empty()) {
            Complain("no partial result to merge");
            return ExitFileError;
        }
    } else {
        TLogState state;
        if (options.State) {
            try {
                state.Load(*options.State, run);
            } catch (const EInOutError& error) {
                Complain(error.what());
                return ExitFileError;
            }
        }
        if (!AdmitInputs(run, options))
            status = ExitFileError;
        if (run.Files().Rows().empty()) {
            Complain("no log file to analyse");
            return ExitFileError;
        }
        if (!(options.State ? ReadWithState(run, state, *options.State, options.Strict)
                            : ReadFiles(run, options.Strict)))
            status = ExitFileError;
    }
    if (options.SavePartial && !SavePartial(run, *options.SavePartial))
        status = ExitFileError;

    // A partial result on standard output is all that goes there.
    if (options.Json)
        std::cout << run.Json();
    else if (options.SavePartial != StandardInputName)
        PrintSummary(run);
    std::fflush(stdout);
    if (!options.NoReport) {
        try {
            run.BuildReport();
        } catch (const EInOutError& error) {
            Complain(error.what());
            status = ExitFileError;
        }
    }
    return status;
} catch (const ECountOverflow& error) {
    Complain(error.what());
    return ExitFileError;
}
