#include "desktop/report/Unit_BuildReport.h"

#include "run/AnalysisRun.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TFormBuild::TFormBuild(QWidget* parent) : TWorkerForm(parent) {
    setObjectName(QStringLiteral("FormBuild"));
    setWindowTitle(QStringLiteral("Generating Report File"));
    setFixedSize(368, 117);

    LabelBuild = new QLabel(this);
    LabelBuild->setObjectName(QStringLiteral("LabelBuild"));
    LabelBuild->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    TimerReport = new QTimer(this);
    TimerReport->setObjectName(QStringLiteral("TimerReport"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(LabelBuild);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);

    connect(TimerReport, &QTimer::timeout, this, &TFormBuild::TimerReportTimer);
    FormCreate();
}

void TFormBuild::FormCreate() {
    BuildPending = true;
    BuildDone = false;
    TimerReport->setInterval(500);
    TimerReport->start();
    LabelBuild->setText(QStringLiteral("0%"));
}

void TFormBuild::FormActivate() {
    if (!BuildPending)
        return;
    BuildPending = false;
    StartWork([this]() -> std::optional<std::string> {
        // Told on the building thread; the window takes the figure on its own thread.
        ProgramRun().BuildReport(
            [this](std::int32_t percent) { Post([this, percent] { ShowProgress(percent); }); });
        return std::nullopt;
    });
}

void TFormBuild::ShowProgress(std::int32_t percent) {
    ProgressBar->setValue(percent);
    LabelBuild->setText(QString::number(percent) + QLatin1Char('%'));
}

void TFormBuild::WorkEnded(bool succeeded) {
    BuildDone = succeeded;
}

void TFormBuild::TimerReportTimer() {
    if (!BuildDone)
        return;
    TimerReport->stop();
    accept();
}
