#pragma once
// What the progress window and the report window share: their work runs once, on a worker
// thread, so that the window repaints and shows real progress meanwhile. The work starts
// from the window's first showing (its first activation); its outcome comes back to the
// window's thread. A failure is shown in a warning box. The close box and Escape end the
// window only when no work runs: asked for meanwhile, they take effect once it has ended.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <thread>

class TWorkerForm : public QDialog {
    Q_OBJECT

  public:
    // The work is never left running: the window waits for it.
    ~TWorkerForm() override;

    void reject() override;

  protected:
    explicit TWorkerForm(QWidget* parent);

    // Called at the first showing of the window.
    virtual void FormActivate() = 0;
    // Called on the window's thread once the work has ended, after the warning box of a
    // failure; `succeeded` is false after a failure.
    virtual void WorkEnded(bool succeeded) = 0;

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
    bool closeAsked_ = false;
};
