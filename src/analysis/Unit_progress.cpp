/*
 * Shows a small window with a bar and a Cancel button while one log file is analysed on a thread
 * of its own. The first showing starts that thread, which posts its progress and its result as
 * queued calls, so the widgets and flags are touched on the window's thread. A wish to cancel or
 * close during the reading is just noted, and carried out once ReadingFinished has joined the
 * thread. After a reading without an error, the timer accepts the dialog at its next tick.
 */
#include "analysis/Unit_progress.h"

#include "analysis/DetailTables.h"
#include "analysis/LogReader.h"
#include "app/Application.h"
#include "app/DialogControls.h"
#include "app/FlatLook.h"
#include "core/Unit_Util.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

TFormProgress::TFormProgress(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Analysis Log File"));
    setFixedSize(397, 90);

    mxFlatLabel1 = new QLabel(this);
    mxFlatLabel1->setObjectName(QStringLiteral("mxFlatLabel1"));
    mxFlatLabel1->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    mxFlatButton1 = new QPushButton(QStringLiteral("&Cancel"), this);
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

TFormProgress::~TFormProgress() {
    // The window never closes while the file is read, but it may be destroyed that way when
    // the program ends; the reader must not outlive what it reports to.
    if (reader_.joinable())
        reader_.join();
}

void TFormProgress::FormCreate() {
    SwitchFlatLook(this);
    const std::string fileName =
        std::filesystem::path(AnalysisInfo.LogFileName).filename().string();
    mxFlatLabel1->setText(QStringLiteral("Analysis File ") + QString::fromLocal8Bit(fileName));
    TimerProgress->setInterval(500);
    TimerProgress->start();
    FirstActivation = true;
    Done = false;
    LogFormat.clear();
}

// The first showing is the window's first activation: the reading starts at once, so no
// click can reach the window before it.
void TFormProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and start nothing.
    if (!event->spontaneous())
        FormActivate();
}

void TFormProgress::FormActivate() {
    if (!FirstActivation)
        return;
    // Cleared before the thread starts: assigning a second thread to reader_ while the first is
    // still joinable would end the program.
    FirstActivation = false;
    reading_ = true;
    TReadOptions options;
    options.Tables = &AnalysisDetails;
    // Called on the reading threads; the window takes the figure on its own thread.
    options.Progress = [this](std::uint64_t done, std::uint64_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { ReadingProgress(done, total); }, Qt::QueuedConnection);
    };
    reader_ = std::thread([this, path = AnalysisInfo.LogFileName, options] {
        TFileAnalysis result;
        try {
            result = AnalyseLogFile(AnalysisInfo, path, options);
        } catch (const std::exception& error) {
            // A failure travels in the result, because an exception that left the thread function
            // would end the program.
            result.Error = error.what();
        }
        QMetaObject::invokeMethod(
            this, [this, result] { ReadingFinished(result); }, Qt::QueuedConnection);
    });
}

void TFormProgress::ReadingProgress(std::uint64_t done, std::uint64_t total) {
    // Multiplied before dividing, or whole-number division would give 0 until the end: 50 of 200
    // gives 25. A total of 0 leaves the bar as it is.
    if (total > 0)
        ProgressBar->setValue(static_cast<int>(done * 100 / total));
}

void TFormProgress::ReadingFinished(const TFileAnalysis& result) {
    // Posting this call is the thread's last step, so the join hardly waits.
    reader_.join();
    reading_ = false;
    LogFormat = result.LogFormat;
    if (result.Error)
        ShowWarningBox(QString::fromLocal8Bit(*result.Error));
    else
        Done = true;
    // Cancelling goes before closing. As reading_ is false by now, the click handler runs through
    // to setting Cancelled and accepting.
    if (cancelAsked_)
        mxFlatButton1Click();
    else if (closeAsked_)
        QDialog::reject();
}

void TFormProgress::mxFlatButton1Click() {
    if (reading_) {
        cancelAsked_ = true;
        mxFlatButton1->setEnabled(false); // taken; the run ends once this file is read
        return;
    }
    AnalysisInfo.Cancelled = true;
    accept();
}

void TFormProgress::TimerProgressTimer() {
    if (!Done)
        return;
    TimerProgress->stop();
    accept();
}

void TFormProgress::reject() {
    // Escape and the close box both end here; holding them back keeps the window alive while the
    // thread still uses it.
    if (reading_)
        closeAsked_ = true;
    else
        QDialog::reject();
}
