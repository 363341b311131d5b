#include "desktop/app/StartCommand.h"

#include "core/Unit_Util.h"
#include "desktop/analysis/Unit_progress.h"
#include "desktop/app/Unit_Analysis.h"
#include "desktop/app/Unit_Option.h"
#include "desktop/report/Unit_BuildReport.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/ShellHelpers.h"
#include "desktop/widgets/ShowModalForm.h"
#include "report/CsvReport.h"
#include "run/AnalysisRun.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Reads one file into the program's run in its progress window.
void AnalyseLogFile(const std::string& path) {
    AnalysisInfo.LogFileName = path;
    ShowModalForm<TFormProgress>();
}

// Asks whether the report may go into a folder that holds a report of the other format,
// whose files would lie mixed with its own.
bool WriteBesideOtherReport(TReportFormat format) {
    const QString text =
        format == TReportFormat::Csv
            ? QCoreApplication::translate("StartCommand",
                                          "The folder %1 holds an HTML report. Write the CSV "
                                          "files beside it?")
            : QCoreApplication::translate("StartCommand",
                                          "The folder %1 holds a CSV report. Write the HTML "
                                          "report beside it?");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorvane"),
                    text.arg(FromLocal(AnalysisInfo.ReportDir)), QMessageBox::Yes | QMessageBox::No,
                    ModalFormOwner());
    // In the program's language also where the system has no translations of Qt's buttons.
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("StartCommand", "&Yes"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("StartCommand", "&No"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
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
    // Asked before the reading, which may take long.
    if (HoldsOtherReportFormat(AnalysisInfo.ReportDir, AnalysisInfo.ReportFormat) &&
        !WriteBesideOtherReport(AnalysisInfo.ReportFormat))
        return;
    for (const std::string& path : logFiles) {
        AnalyseLogFile(path);
        if (run.Cancelled())
            return;
    }
    // An empty report would take the place of the one in the folder.
    if (AnalysisInfo.Range && AnalysisInfo.TotalHits == 0) {
        ShowWarningBox(QCoreApplication::translate("StartCommand",
                                                   "No line of the logs lies between %1 %2 and "
                                                   "%3 %4; the report was not written.")
                           .arg(FromLocal(AnalysisInfo.BeginDate),
                                FromLocal(AnalysisInfo.BeginTime), FromLocal(AnalysisInfo.EndDate),
                                FromLocal(AnalysisInfo.EndTime)));
        return;
    }
    ShowModalForm<TFormBuild>();
    if (!run.Cancelled())
        ShellOpen(run.ReportStartFile());
}
