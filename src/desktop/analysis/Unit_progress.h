#pragma once
// The progress window of the analysis run: reads the file AnalysisInfo.LogFileName into the
// program's run once, after it is first shown, and closes itself shortly after the file is
// done. The reading runs on a worker thread so that the window repaints and its bar shows
// the share of the file read; the outcome is that of reading it in the window.
//
// "&Cancel" and Escape set AnalysisInfo.Cancelled: the run ends with this file. Pressed while
// the file is being read, they stop the reading at its next chunk; the window says
// "Cancelling…" until it closes. A file that cannot be read to its end is reported in a
// warning box and the window stays open: Cancel then ends the run, the close box and Escape
// go on with the next file. Lines left out of the file (their time or bytes could not be
// read) are told in one message box after its reading.

#include "desktop/widgets/WorkerForm.h"

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TFormProgress : public TWorkerForm {
    Q_OBJECT

  public:
    explicit TFormProgress(QWidget* parent = nullptr);

    QLabel* mxFlatLabel1;
    QProgressBar* ProgressBar;
    QPushButton* mxFlatButton1;
    QTimer* TimerProgress;

    bool FirstActivation = true;
    bool Done = false; // read to its end and the summary recomputed
    std::string LogFormat;

  public slots:
    void mxFlatButton1Click();
    void TimerProgressTimer();

  protected:
    void FormActivate() override;
    void WorkEnded(bool succeeded) override;
    void ShowCancelling() override;

  private:
    void FormCreate();
    void ReadingProgress(std::uint64_t done, std::uint64_t total);

    // LeftOutMessage of the file read; empty when no line was left out.
    std::string leftOutMessage_;
};
