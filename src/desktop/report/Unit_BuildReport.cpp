/*
 * Runs one report build and mirrors its progress, steered by two flags and a timer. FormCreate
 * sets BuildPending and starts the timer, and the first FormActivate clears that flag and hands
 * the build to StartWork. Percentages travel from the build's callback through Post to
 * ShowProgress. WorkEnded stores the outcome in BuildDone, which TimerReportTimer polls to close
 * the window.
 */
#include "desktop/report/Unit_BuildReport.h"

#include "run/AnalysisRun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormBuild::TFormBuild(QWidget* parent) : TWorkerForm(parent) {
    setObjectName(QStringLiteral("FormBuild"));
    setWindowTitle(tr("Generating Report File"));
    setFixedSize(368, 130);

    LabelBuild = new QLabel(this);
    LabelBuild->setObjectName(QStringLiteral("LabelBuild"));
    LabelBuild->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ButtonCancel = new QPushButton(tr("&Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Otherwise Enter could press this button, as dialog buttons are auto-default, and stop the
    // build.
    ButtonCancel->setAutoDefault(false);
    TimerReport = new QTimer(this);
    TimerReport->setObjectName(QStringLiteral("TimerReport"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(LabelBuild);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);
    layout->addLayout(buttonRow);

    connect(ButtonCancel, &QPushButton::clicked, this, &TFormBuild::reject);
    connect(TimerReport, &QTimer::timeout, this, &TFormBuild::TimerReportTimer);
    // Comes last because it uses TimerReport and LabelBuild, which must exist by then.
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
    // Cleared before the work starts, so a later activation returns above instead of starting a
    // second build.
    BuildPending = false;
    StartWork([this]() -> std::optional<std::string> {
        // Told on the building thread; the window takes the figure on its own thread.
        ProgramRun().BuildReport([this](std::int32_t percent) {
            // A cancel takes effect only here, when the build next reports a percentage.
            ThrowIfCancelled();
            Post([this, percent] { ShowProgress(percent); });
        });
        return std::nullopt;
    });
}

void TFormBuild::ShowProgress(std::int32_t percent) {
    ProgressBar->setValue(percent);
    LabelBuild->setText(QString::number(percent) + QLatin1Char('%'));
}

void TFormBuild::WorkEnded(bool succeeded) {
    // Success closes nothing yet: the window stays until the next tick, up to about 500 ms later.
    BuildDone = succeeded;
    if (Cancelling())
        ProgramRun().Cancel(); // nothing of the report is opened
    else if (!succeeded)
        reject(); // the failure is told; nothing is left to wait for
}

void TFormBuild::ShowCancelling() {
    LabelBuild->setText(CancellingText());
    ButtonCancel->setEnabled(false);
}

void TFormBuild::TimerReportTimer() {
    if (!BuildDone)
        return;
    // Stopped first, since BuildDone stays true and a further tick would accept again.
    TimerReport->stop();
    accept();
}
