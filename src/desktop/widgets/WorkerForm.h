#pragma once
// What the progress window and the report window share: their work runs once, on a worker
// thread, so that the window repaints and shows real progress meanwhile. The work starts
// from the window's first showing (its first activation); its outcome comes back to the
// window's thread. A failure is shown in a warning box. Cancel, the close box and Escape
// ask a running work to stop: the window says "Cancelling…", the work's next report of its
// progress throws EWorkCancelled, and the window closes once the work has ended, without a
// warning box. With no work running they close the window.

#include <QDialog>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

// Thrown from a work's progress report once the window asked it to stop; a reader takes it
// for a file's error and stops there.
class EWorkCancelled : public std::runtime_error {
  public:
    EWorkCancelled() : std::runtime_error("Cancelled") {}
};

class TWorkerForm : public QDialog {
    Q_OBJECT

  public:
    // The work is never left running: the window waits for it.
    ~TWorkerForm() override;

    void reject() override;

    // Asks the running work to stop (see above); nothing when no work runs.
    void CancelWork();
    bool Cancelling() const { return cancelling_; }

    // The text a window shows while its work stops.
    static QString CancellingText();

  protected:
    explicit TWorkerForm(QWidget* parent);

    // Called at the first showing of the window.
    virtual void FormActivate() = 0;
    // Called on the window's thread once the work has ended, after the warning box of a
    // failure; `succeeded` is false after a failure and after a cancelled work.
    virtual void WorkEnded(bool succeeded) = 0;
    // Called on the window's thread as the work is asked to stop: the window says so.
    virtual void ShowCancelling() = 0;
    // For the work's progress reports, on the work's thread.
    void ThrowIfCancelled() const {
        if (cancelling_)
            throw EWorkCancelled();
    }

    // Runs `work` on the worker thread; it gives the text of its failure, or nothing.
    void StartWork(std::function<std::optional<std::string>()> work);
    // Runs `call` on the window's thread; for the progress the work reports.
    void Post(std::function<void()> call);
    bool Working() const { return working_; }

    void showEvent(QShowEvent* event) override;

  private:
    void WorkFinished(const std::optional<std::string>& error);

    std::thread worker_;
    bool working_ = false;
    std::atomic<bool> cancelling_ = false;
};
