/*
 * Runs the modal windows of the program from inside a test and creates the one application object
 * that the tests share. WithModals polls for modal windows while a command blocks, and
 * CatchMessageBoxes builds on it to record message boxes and confirm them. ShowActive pumps the
 * event queue until the window system has activated a window.
 */
#include "AppTestSupport.h"

#include "desktop/widgets/Application.h"
#include "support/Deadline.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The application lives from before the first test to after the last, and goes before the
// program's static objects do.
class TApplicationEnvironment : public testing::Environment {
  public:
    void SetUp() override { application_ = std::make_unique<TQuorvaneApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    // QApplication keeps referring to argc and argv, so they are members declared before
    // application_ and outlive it.
    int argc_ = 1;
    char name_[10] = "app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TQuorvaneApplication> application_;
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object and deletes it.
[[maybe_unused]] testing::Environment* const ApplicationEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

} // namespace

void WithModals(const std::function<void()>& command, const std::function<void(QWidget*)>& handle) {
    const TDeadline deadline("the windows of a command to close");
    // A modal window runs its own event loop inside command(), and the timer ticks there. A window
    // still open at the next tick goes to `handle` again.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!deadline.Passed()) {
            handle(modal);
            return;
        }
        deadline.Fail();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    watch.start();
    command();
}

std::vector<TShownBox> CatchMessageBoxes(const std::function<void()>& command) {
    std::vector<TShownBox> boxes;
    WithModals(command, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            ADD_FAILURE() << "an unexpected window: " << modal->windowTitle().toStdString();
            modal->close();
            return;
        }
        // Copied before done() ends the box and lets the command run on.
        boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
        box->done(QMessageBox::Ok);
    });
    return boxes;
}

namespace {

// Notes that a window has become active, even if another one (the tips) is active by now.
class TActivationWatch : public QObject {
  public:
    bool Activated = false;
    bool eventFilter(QObject*, QEvent* event) override {
        // Once set, the flag stays set.
        Activated = Activated || event->type() == QEvent::WindowActivate;
        return false;
    }
};

} // namespace

void ShowActive(QWidget& window) {
    TActivationWatch watch;
    window.installEventFilter(&watch);
    window.show();
    window.activateWindow();
    const bool active = WaitUntil(TDeadline("the window to become active"), [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return watch.Activated;
    });
    window.removeEventFilter(&watch);
    // A failed ASSERT_TRUE leaves only this function; the calling test goes on.
    ASSERT_TRUE(active);
    // The activation's own work (the tips) runs from the event queue.
    QCoreApplication::processEvents();
}

void TWindowTest::SetUp() {
    // ProjectInfo is global, so the previous test's values would otherwise carry over.
    ProjectInfo = {};
}
