#pragma once
// What the two download windows share: the status line, the bar of the share received, the
// 500 ms timer that closes the window once the transfer has ended, and the client that runs
// the transfer on a worker thread. The transfer starts once, when the window is first shown.

#include "desktop/download/TransferThread.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QTimer;

class TDownloadForm : public QDialog {
    Q_OBJECT

  public:
    QLabel* Label1;

  protected:
    // `barName` and `timerName` are the object names of the window's bar and timer.
    TDownloadForm(QWidget* parent, Qt::WindowFlags flags, const QString& caption,
                  const char* barName, const char* timerName);

    // Starts the transfer; called once, when the window is first shown.
    virtual void FormActivate() = 0;
    // The bar to the share received; left as it is while no size is announced.
    void ShowProgress(std::int64_t received, std::int64_t announced);

    void showEvent(QShowEvent* event) override;
    // The close box and Escape end the window only when no transfer is running: a running
    // one ends by itself, and the window with it.
    void reject() override;

    QProgressBar* Bar;
    QTimer* Timer;
    TTransferThread Client{this};
    // The transfer has ended; the timer closes the window at its next tick.
    bool Finished = false;

  private:
    void TimerTimer();

    bool firstActivation_ = true;
};
