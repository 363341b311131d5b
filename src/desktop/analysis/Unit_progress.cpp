/*
 * Reads one log file into the program's run on a worker thread while the window shows the share
 * read. Construction resets the state and starts a timer; the first activation starts the work,
 * whose progress is posted back to the window's thread. When the work ends well, Done is set, and
 * the next timer tick closes the window. A failed or cancelled reading leaves Done false, so the
 * timer does not close it.
 */
#include "desktop/analysis/Unit_progress.h"

#include "core/Counts.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/EngineTexts.h"
#include "desktop/widgets/FlatLook.h"
#include "run/AnalysisRun.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

TFormProgress::TFormProgress(QWidget* parent) : TWorkerForm(parent) {
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(tr("Analysis Log File"));
    setFixedSize(397, 90);

    mxFlatLabel1 = new QLabel(this);
    mxFlatLabel1->setObjectName(QStringLiteral("mxFlatLabel1"));
    mxFlatLabel1->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    mxFlatButton1 = new QPushButton(tr("&Cancel"), this);
    mxFlatButton1->setObjectName(QStringLiteral("mxFlatButton1"));
    mxFlatButton1->setAutoDefault(false);
    TimerProgress = new QTimer(this);
    TimerProgress->setObjectName(QStringLiteral("TimerProgress"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(mxFlatButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mxFlatLabel1);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttonRow);

    connect(mxFlatButton1, &QPushButton::clicked, this, &TFormProgress::mxFlatButton1Click);
    connect(TimerProgress, &QTimer::timeout, this, &TFormProgress::TimerProgressTimer);
    FormCreate();
}

void TFormProgress::FormCreate() {
    SwitchFlatLook(this);
    const std::string fileName =
        std::filesystem::path(AnalysisInfo.LogFileName).filename().string();
    mxFlatLabel1->setText(tr("Analysis File ") + QString::fromLocal8Bit(fileName));
    TimerProgress->setInterval(500);
    TimerProgress->start();
    FirstActivation = true;
    Done = false;
    LogFormat.clear();
}

void TFormProgress::FormActivate() {
    // The window can be activated again, for instance after a message box; without this guard the
    // same file would be read and counted twice.
    if (!FirstActivation)
        return;
    FirstActivation = false;
    // The path is captured by value, so the worker does not read the shared AnalysisInfo for it.
    // The text returned is the error, and an empty optional means success.
    StartWork([this, path = AnalysisInfo.LogFileName]() -> std::optional<std::string> {
        // Told on the reading threads; the window takes the figure on its own thread.
        try {
            const TFileOutcome& outcome =
                ProgramRun().ReadFile(path, [this](std::uint64_t done, std::uint64_t total) {
                    // Throwing from the callback is what breaks off the reading between two
                    // chunks.
                    ThrowIfCancelled();
                    Post([this, done, total] { ReadingProgress(done, total); });
                });
            LogFormat = outcome.Analysis.LogFormat;
            leftOutMessage_ = LeftOutMessage(path, outcome.Analysis);
            return outcome.Analysis.Error;
        } catch (const ECountOverflow& error) {
            // No figure of the run could be right: it ends, however the window is closed.
            ProgramRun().Cancel();
            return error.what();
        }
    });
}

void TFormProgress::ReadingProgress(std::uint64_t done, std::uint64_t total) {
    // An empty file has no share to show and would divide by zero. The division rounds down: 1500
    // of 4000 gives 37.
    if (total > 0)
        ProgressBar->setValue(static_cast<int>(done * 100 / total));
}

void TFormProgress::WorkEnded(bool succeeded) {
    if (Cancelling()) {
        ProgramRun().Cancel(); // the window closes, and no file after this one is read
        return;
    }
    if (!leftOutMessage_.empty())
        ShowWarningBox(TranslatedMessage(leftOutMessage_));
    // Set after the warning box, so that a timer tick while the box is up does not close the
    // window beneath it.
    Done = succeeded;
}

void TFormProgress::ShowCancelling() {
    mxFlatLabel1->setText(CancellingText());
    mxFlatButton1->setEnabled(false);
}

void TFormProgress::mxFlatButton1Click() {
    // While the worker runs, this merely asks it to stop, and WorkEnded cancels the run. After a
    // failed reading there is no worker left, so the run is cancelled and the window closed here.
    if (Working()) {
        CancelWork();
        return;
    }
    ProgramRun().Cancel();
    accept();
}

void TFormProgress::TimerProgressTimer() {
    if (!Done)
        return;
    TimerProgress->stop();
    accept();
}
