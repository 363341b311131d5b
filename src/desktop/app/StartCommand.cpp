#include "app/StartCommand.h"

#include "analysis/Unit_progress.h"
#include "app/Unit_Analysis.h"
#include "app/Unit_Option.h"
#include "core/ShellHelpers.h"
#include "core/Unit_Util.h"
#include "report/Unit_BuildReport.h"
#include "run/AnalysisRun.h"
#include "widgets/ShowModalForm.h"

namespace {

// Reads one file into the program's run in its progress window.
void AnalyseLogFile(const std::string& path) {
    AnalysisInfo.LogFileName = path;
    ShowModalForm<TFormProgress>();
}

} // namespace

void RunAnalysisCommand(const std::vector<std::string>& logFiles) {
    if (logFiles.empty())
        return;
    TAnalysisRun& run = ProgramRun();
    run.Reset();
    run.Templates = TemplateFolder(AppDir);
    for (;;) {
        ShowModalForm<TAnalysisForm>();
        if (!AnalysisInfo.ShowOptions)
            break;
        ShowModalForm<TFormOption>();
        AnalysisInfo.ShowOptions = false;
        if (!AnalysisInfo.DoAnalysis)
            break;
    }
    if (!AnalysisInfo.DoAnalysis)
        return;
    for (const std::string& path : logFiles) {
        AnalyseLogFile(path);
        if (run.Cancelled())
            return;
    }
    ShowModalForm<TFormBuild>();
    ShellOpen(run.ReportStartFile());
}
