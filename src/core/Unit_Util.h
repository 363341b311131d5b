#pragma once
// The shared records and process-wide values through which the windows and steps of
// the program hand data to each other.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Days since 30 December 1899 00:00, the fraction being the time of day; 0.0 means not set.
using TDateTime = double;

// One parsed log line; overwritten for every accepted line.
struct TLogLineStruct {
    std::string LogTime; // field 3, brackets kept, the blank before the zone removed
    std::string Status;  // field 5
    std::string Bytes;   // field 6, a number or "-"
    std::string Request; // field 4 as written, in its quotes
    std::string Target;  // the request's target as written, its query with it
};

// The same fields as views, for counting a line without copying them.
struct TLogLineView {
    std::string_view LogTime;
    std::string_view Status;
    std::string_view Bytes;
    std::string_view Request;
    std::string_view Target;

    TLogLineView() = default;
    TLogLineView(const TLogLineStruct& line) // NOLINT(google-explicit-constructor)
        : LogTime(line.LogTime), Status(line.Status), Bytes(line.Bytes), Request(line.Request),
          Target(line.Target) {}
};

// A span of time in whole seconds since 30 December 1899, both ends included; an end not
// given leaves the span open on that side.
struct TTimeRange {
    std::optional<std::int64_t> From;
    std::optional<std::int64_t> To;

    bool Holds(std::int64_t seconds) const {
        return (!From || seconds >= *From) && (!To || seconds <= *To);
    }
};

// The kind of files a report is written as.
enum class TReportFormat { Html, Csv };

// The lines a run leaves out of every figure and table, counted apart, and whether it cuts
// its clients' addresses before anything of them is counted or kept (analysis/LineFilters.h).
struct TLineFilters {
    std::vector<std::string> ExcludedHosts; // as given: addresses, networks, names
    bool IgnoreRobots = false;
    bool Anonymize = false;

    bool operator==(const TLineFilters&) const = default;
};

// The country database of a run by its metadata: its type and the second it was built.
struct TDatabaseIdentity {
    std::string Type;
    std::uint64_t BuildEpoch = 0;

    bool operator==(const TDatabaseIdentity&) const = default;
};

// The choices of a run: run control and the settings recorded by the analysis dialog. They
// stay from one run to the next (ResetAnalysis).
struct TRunChoices {
    bool DoAnalysis = false;
    bool ShowOptions = false;
    std::string DomainName;
    bool WholeLog = false;
    std::string BeginDate;
    std::string BeginTime;
    std::string EndDate;
    std::string EndTime;
    std::int32_t SessionMinutes = 0;
    std::string TimeZone;              // the local time adjustment as stored; see SetTimeZone
    std::int64_t TimeShiftSeconds = 0; // TimeZone as the counting applies it
    std::optional<TTimeRange> Range;   // the report range, times shifted; none: All of Log
    std::string ReportDir;
    TReportFormat ReportFormat = TReportFormat::Html;
    std::string LogFileName;
    bool Cancelled = false; // the run ends after the file being read; cleared by ResetAnalysis
    TLineFilters Filters;
    // The country database the hosts were looked up in; none: no countries were counted.
    std::optional<TDatabaseIdentity> CountryDatabase;
};

// What a run counts over its lines, each added with AddCount (core/Counts.h). Partial
// results save and merge these (core/Figures.h).
struct TRunCounts {
    TDateTime FirstTime = 0.0;
    TDateTime LastTime = 0.0;
    std::int64_t TotalHits = 0;
    std::int64_t CachedHits = 0;
    std::int64_t TotalPageViews = 0;
    std::int64_t TotalDownloads = 0;
    std::int64_t TotalImages = 0;
    std::int64_t FailedRequests = 0;
    std::int64_t IncompleteDownloads = 0;
    std::int64_t TotalBytes = 0;
    // Lines whose time or bytes could not be read, left out of every figure.
    std::int64_t LeftOutLines = 0;
    // Hits the filters left out of every figure (TLineFilters): of the hosts excluded, of
    // robots.
    std::int64_t ExcludedHits = 0;
    std::int64_t RobotHits = 0;
    // The hits whose line tells the time the server took to answer, those times added up and
    // the longest of them, in microseconds.
    std::int64_t TimedHits = 0;
    std::int64_t TotalResponseMicroseconds = 0;
    std::int64_t MaxResponseMicroseconds = 0;
};

// What is worked out from the counts and the detail tables (SummariseRun, ComputeSummary):
// never saved or merged, worked out anew instead.
struct TRunSummary {
    std::int64_t TotalDays = 0;
    std::int64_t TotalHours = 0;
    std::string ReportDate;
    std::int64_t AvgHitsPerDay = 0;
    std::int64_t AvgHitsPerHour = 0;
    std::int64_t AvgPageViewsPerDay = 0;
    std::int64_t AvgDownloadsPerDay = 0;
    std::int64_t AvgImagesPerDay = 0;
    std::int64_t AvgBytesPerDay = 0;
    std::int64_t AvgBytesPerHit = 0;
    // Visits, gathered with the detail tables: the counted hits of one host belong to one
    // visit as long as none follows the one before it by more than SessionMinutes.
    std::int64_t TotalVisits = 0;
    std::int64_t TotalHosts = 0; // distinct hosts
    std::int64_t HostsVisitingOnce = 0;
    std::int64_t HostsVisitingMore = 0;
    std::int64_t VisitSeconds = 0; // the visits' lengths (last hit less first hit) added up
    std::int64_t AvgVisitsPerDay = 0;
    std::int64_t AvgHitsPerVisit = 0;
    std::int64_t AvgPageViewsPerVisit = 0;
    std::int64_t AvgDownloadsPerVisit = 0;
    std::int64_t AvgBytesPerVisit = 0;
    std::int64_t AvgVisitSeconds = 0;
    std::int64_t AvgResponseMicroseconds = 0; // of the timed hits
    // Past the memory budget, the visit figures come from a sample of the hosts: three
    // standard errors, relative to each figure; 0 when exact.
    double VisitsError = 0.0;
};

// One run: its choices, its counts and their summary.
struct TAnalysisStruct : TRunChoices, TRunCounts, TRunSummary {};

struct TDownloadStruct {
    bool AnalyseAfterDownload = false;
    bool Confirmed = false;
    std::int32_t Source = 0; // 0 = web (HTTP) server, 1 = FTP server
    std::string Address;
    std::int32_t Port = 21;
    std::string UserName;
    std::string Password;
    std::string LocalPath;
    std::string RemotePath;
    bool Completed = false;
    std::string DownloadedFile;
};

struct TProjectStruct {
    std::string ProjectName;
};

// The figures and choices of the desktop program's run (ProgramRun).
extern TAnalysisStruct& AnalysisInfo;
extern TLogLineStruct LogLine;
extern TDownloadStruct DownloadInfo;
extern TProjectStruct ProjectInfo;

extern std::string AppDir; // the program folder, without a trailing separator
// The separator that begins the fixed path tails after AppDir ("/qlx.ini", "/report").
inline constexpr char PathSeparator = std::filesystem::path::preferred_separator;
extern std::string LanguageName;
extern std::int32_t OptionPage; // 0 general, 1 time, 2 output, 3 filters

inline constexpr const char* ProductName = "Quorvane";
inline constexpr const char* HomePageURL = QUORVANE_HOME_PAGE_URL;
inline constexpr const char* FaqPageURL = QUORVANE_FAQ_PAGE_URL;
inline constexpr const char* SupportEmail = QUORVANE_SUPPORT_EMAIL;
inline constexpr std::int32_t ProbeSize = 4096;
inline constexpr bool FlatLook = false;

// Clears the counts, the summary and the cancel flag of a run; the choices stay.
void ResetAnalysis(TAnalysisStruct& info);
// Records the local time adjustment: whole hours as text; a text that is no whole number
// (or beyond a day) shifts by 0, as the Options dialog shows it.
void SetTimeZone(TAnalysisStruct& info, std::string text);
void ResetAnalysis();
