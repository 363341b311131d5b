#pragma once
// The report window: builds the report of the program's run once, after it is first shown,
// shows how far the build has come, and closes itself at the first timer tick after a
// finished build. The build runs on a worker thread so that the window repaints. A build
// that fails is reported in a warning box and the window closes. "&Cancel" and Escape stop
// the build at its next step ("Cancelling…"): the files written so far are dropped, the
// report in the folder stays as it was, and the run is cancelled, so nothing is opened.

#include "desktop/widgets/WorkerForm.h"

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TFormBuild : public TWorkerForm {
    Q_OBJECT

  public:
    explicit TFormBuild(QWidget* parent = nullptr);

    QLabel* LabelBuild;
    QProgressBar* ProgressBar;
    QPushButton* ButtonCancel;
    QTimer* TimerReport;

    bool BuildPending = true;
    bool BuildDone = false;

  public slots:
    void TimerReportTimer();

  protected:
    void FormActivate() override;
    void WorkEnded(bool succeeded) override;
    void ShowCancelling() override;

  private:
    void FormCreate();
    void ShowProgress(std::int32_t percent);
};
