/*
 * Shows a dialog that runs one report build on a worker thread. The first showing starts the
 * worker, whose progress and outcome come back as queued calls, so that widgets and flags are
 * touched by the window's thread alone. BuildFinished sets BuildDone after a success, and the next
 * tick of TimerReport then accepts the dialog.
 */
#include "report/Unit_BuildReport.h"

#include "app/Application.h"
#include "app/DialogControls.h"
#include "report/ReportBuilder.h"

#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

TFormBuild::TFormBuild(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {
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

TFormBuild::~TFormBuild() {
    // Destroying a std::thread that is still joinable ends the program, and the worker uses build_
    // and this window until it returns.
    if (builder_.joinable())
        builder_.join();
}

void TFormBuild::FormCreate() {
    // The step budgets of the pages and their total are set up with the build.
    build_ = std::make_unique<TReportBuild>([this](std::int32_t percent) {
        // The progress callback runs on the worker, which must not touch widgets.
        QMetaObject::invokeMethod(
            this, [this, percent] { ShowProgress(percent); }, Qt::QueuedConnection);
    });
    BuildPending = true;
    BuildDone = false;
    TimerReport->setInterval(500);
    TimerReport->start();
    LabelBuild->setText(QStringLiteral("0%"));
}

// The first showing is the window's first activation.
void TFormBuild::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TFormBuild::FormActivate() {
    // A window hidden and shown again comes here once more; the flag keeps it from starting a
    // second build.
    if (!BuildPending)
        return;
    BuildPending = false;
    building_ = true;
    builder_ = std::thread([this] {
        // An exception leaving the thread function would end the program, so its text is carried
        // to the window instead.
        std::optional<std::string> error;
        try {
            build_->Run();
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { BuildFinished(error); }, Qt::QueuedConnection);
    });
}

void TFormBuild::ShowProgress(std::int32_t percent) {
    ProgressBar->setValue(percent);
    LabelBuild->setText(QString::number(percent) + QLatin1Char('%'));
}

void TFormBuild::BuildFinished(const std::optional<std::string>& error) {
    // The worker posts this call as its last act, so the join hardly waits.
    builder_.join();
    building_ = false;
    if (error)
        ShowWarningBox(QString::fromLocal8Bit(*error));
    else
        BuildDone = true;
    if (closeAsked_)
        QDialog::reject();
}

void TFormBuild::TimerReportTimer() {
    // Ticks come every 500 ms. After a failed build BuildDone stays false, so the window is not
    // closed from here.
    if (!BuildDone)
        return;
    TimerReport->stop();
    accept();
}

void TFormBuild::reject() {
    // A running build is not interrupted: the wish to close is noted, and BuildFinished carries it
    // out.
    if (building_)
        closeAsked_ = true;
    else
        QDialog::reject();
}
