// The command line of quorvane-cli: every option declared once (Options.cpp), read into
// a plain TOptions.

#pragma once

#include "core/Unit_Util.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A log file, a project file whose log files are taken in its order, or the address of a
// log to download.
struct TInput {
    enum class TKind { File, Project, Fetch };
    std::string Path;
    TKind Kind = TKind::File;
};

struct TOptions {
    bool Json = false;
    std::vector<TInput> Inputs; // in the order given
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
    std::optional<std::string> GeoIP;      // the country database
    std::optional<std::string> LogFormat;  // as given: a name or a format string
    std::vector<std::string> ExcludeHosts; // --exclude-host, in the order given
    bool IgnoreRobots = false;
    bool Anonymize = false;
};

// Reads the command line into `options`; an exit status when the program ends with it:
// after the help or the version, or on a usage error, told on standard error with the help.
std::optional<int> ParseArguments(int argc, char** argv, TOptions& options);
