#include "desktop/widgets/WorkerForm.h"

#include "desktop/widgets/Application.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/EngineTexts.h"

#include <QShowEvent>

#include <exception>

TWorkerForm::TWorkerForm(QWidget* parent) : QDialog(parent, CloseBoxDialogFlags) {}

TWorkerForm::~TWorkerForm() {
    // The window never closes while the work runs, but it may be destroyed that way when
    // the program ends; the work must not outlive what it reports to.
    if (worker_.joinable())
        worker_.join();
}

// The first showing is the window's first activation: the work starts at once, so no
// click can reach the window before it.
void TWorkerForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TWorkerForm::StartWork(std::function<std::optional<std::string>()> work) {
    working_ = true;
    worker_ = std::thread([this, work = std::move(work)] {
        std::optional<std::string> error;
        try {
            error = work();
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        Post([this, error] { WorkFinished(error); });
    });
}

void TWorkerForm::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TWorkerForm::WorkFinished(const std::optional<std::string>& error) {
    worker_.join();
    working_ = false;
    const bool cancelled = cancelling_;
    if (error && !cancelled)
        ShowWarningBox(TranslatedMessage(*error));
    WorkEnded(!error && !cancelled);
    if (cancelled && isVisible())
        QDialog::reject();
}

void TWorkerForm::CancelWork() {
    if (!working_ || cancelling_)
        return;
    cancelling_ = true;
    ShowCancelling();
}

QString TWorkerForm::CancellingText() {
    return tr("Cancelling\u2026");
}

void TWorkerForm::reject() {
    if (working_)
        CancelWork();
    else
        QDialog::reject();
}
