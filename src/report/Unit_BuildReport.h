#pragma once
// The report window: builds the report of the run in hand once, after it is first shown,
// shows how far the build has come, and closes itself at the first timer tick after a
// finished build. The build runs on a worker thread so that the window repaints. A build
// that fails is reported in a warning box and the window stays open until the user closes
// it.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;
class QTimer;
class TReportBuild;

class TFormBuild : public QDialog {
    Q_OBJECT

  public:
    explicit TFormBuild(QWidget* parent = nullptr);
    ~TFormBuild() override;

    QLabel* LabelBuild;
    QProgressBar* ProgressBar;
    QTimer* TimerReport;

    bool BuildPending = true;
    bool BuildDone = false;

  public slots:
    void TimerReportTimer();
    // The close box and Escape; while the build runs, they take effect when it ends.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void FormActivate();
    void ShowProgress(std::int32_t percent);
    void BuildFinished(const std::optional<std::string>& error);

    std::unique_ptr<TReportBuild> build_;
    std::thread builder_;
    bool building_ = false;
    bool closeAsked_ = false;
};
