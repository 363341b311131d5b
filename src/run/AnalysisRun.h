#pragma once
// One analysis run: the files it takes, in order, by the log list's rules; the figures and
// detail tables it gathers from them; the choices it was started with; and what it makes of
// them: the summary, the report and the JSON. The desktop program and quorvane-cli drive
// the same run, so a figure is never worked out twice.

#include "analysis/DetailTables.h"
#include "analysis/KeyHash.h"
#include "analysis/LogReader.h"
#include "analysis/Statistics.h"
#include "core/Settings.h"
#include "core/Unit_Util.h"
#include "intake/LogList.h"
#include "report/ReportBuilder.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// How one file of the run ended.
struct TFileOutcome {
    std::string Path;
    TFileAnalysis Analysis;
};

// The bytes of a memory budget of `megabytes`; below 1, those of the setting's default.
inline std::size_t MemoryBudgetBytes(std::int32_t megabytes) {
    return static_cast<std::size_t>(megabytes > 0 ? megabytes : MemoryBudgetSetting.Default) << 20;
}

// The words of the "SampleKey" setting of `settings`, which a run uses (UseSampleKey); a
// missing or empty one is drawn at random and written first (a refused write leaves the key
// drawn to this run alone).
THashKey SettingsSampleKey(const TSettingsFile& settings);
// The format of the "LogFormat" setting of `settings` (LogFormatNamed); none (auto) for a text
// that does not compile, which the Options dialog never writes, and a message naming the
// key, the file and why is handed to `tell`.
TLogFormat SettingsLogFormat(const TSettingsFile& settings,
                             const std::function<void(const std::string&)>& tell);
// The filters of the settings of `settings` ("ExcludeHosts", "IgnoreRobots", "Anonymize"); an
// item of "ExcludeHosts" that cannot be read is left out of them, and a message naming it, the
// key and the file is handed to `tell`.
TLineFilters SettingsLineFilters(const TSettingsFile& settings,
                                 const std::function<void(const std::string&)>& tell);
// The extension lists of the settings of `settings`.
TExtensionLists SettingsExtensionLists(const TSettingsFile& settings);

class TAnalysisRun {
  public:
    // The figures, and the choices of the run that the dialogs record: DomainName,
    // ReportDir, ReportFormat, SessionMinutes, TimeZone, the report range.
    TAnalysisStruct Info;
    TDetailTables Details;
    // The memory the tables may take together, for every thread of the run.
    TMemoryBudget Budget{MemoryBudgetBytes(MemoryBudgetSetting.Default)};
    // Where the report's templates lie, with a separator at the end (TemplateFolder()).
    std::string Templates;
    // Whether reading gathers the detail tables; only the report and the JSON need them.
    bool GatherDetails = true;
    // The worker threads each reading uses (WorkerCount); 0: automatic. No output depends
    // on it.
    unsigned Threads = 0;
    // The format of every file of the run ("--log-format", the "LogFormat" setting); none:
    // each file's own. The probe admits a file whose first lines it reads.
    TLogFormat LogFormat;
    // The files that were not admitted, each with the message of its refusal, in the order
    // given; the JSON lists them with the files read.
    std::vector<TFileOutcome> Refused;

    // Clears the figures, the tables, the outcomes and the cancel flag; the choices and the
    // admitted files stay.
    void Reset();

    // Admits a file by the log list's rules (probe, then the duplicate test).
    TAdmissionResult Admit(const std::string& path) { return files_.Add(path, LogFormat); }
    // Admits standard input, read as the file StandardInputName.
    TAdmissionResult AdmitStandardInput() { return files_.AddStandardInput(); }
    TLogList& Files() { return files_; }
    const TLogList& Files() const { return files_; }

    // Reads one file into the figures and tables and works out the summary again; the
    // outcome is kept with the others. `progress` is told the bytes read so far, on the
    // reading threads. The call may run on a thread of its own; nothing else may touch the
    // run meanwhile. Throws ECountOverflow when a count would pass the 64-bit range: the run
    // cannot go on.
    const TFileOutcome& ReadFile(const std::string& path, TReadProgress progress = {});
    // The same from the point `from` of the file's text on, up to its last line break (see
    // TReadOptions::Resume), the outcome given back rather than kept: for incremental runs.
    TFileAnalysis ReadText(const std::string& path, TReadProgress progress, const TTextPoint& from);
    const std::vector<TFileOutcome>& Outcomes() const { return outcomes_; }
    std::vector<TFileOutcome>& Outcomes() { return outcomes_; }

    // Ends the run after the file in hand: a file being read is still read to its end.
    void Cancel() { Info.Cancelled = true; }
    bool Cancelled() const { return Info.Cancelled; }

    // The summary's figures as a person reads them: a label and its value per row.
    std::vector<std::pair<std::string, std::string>> SummaryRows() const;

    // Builds the report into Info.ReportDir in Info.ReportFormat: the HTML pages from
    // Templates (see TReportBuild::Run) or the CSV files (see WriteCsvReport).
    void BuildReport(TBuildProgress progress = {}) const;
    // What a person opens first of the built report: the start page of the HTML pages, the
    // folder of the CSV files.
    std::string ReportStartFile() const;

    // The results, the detail tables and each file's outcome as one JSON object.
    std::string Json() const;

  private:
    TLogList files_;
    std::vector<TFileOutcome> outcomes_;
};

// The run of the desktop program. AnalysisInfo and AnalysisDetails name its figures and
// tables.
TAnalysisRun& ProgramRun();
