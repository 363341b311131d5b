#pragma once
// What the window tests share: the application object, a program folder of their own, and
// the handling of the modal windows that commands open.

#include "core/Settings.h"
#include "desktop/app/main.h"
#include "support/TestFiles.h"

#include <QMessageBox>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The program's own application object, with its error handler, exists while the tests
// run.

// Runs `command`; every modal window that opens meanwhile goes to `handle`, which must
// close it. Past WaitLimit the test fails, and each modal window is closed as it comes.
void WithModals(const std::function<void()>& command, const std::function<void(QWidget*)>& handle);

struct TShownBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon;
    Qt::TextFormat Format;
};

// Runs `command`, confirms every message box it shows and returns them in order. Any other
// modal window is a failure.
std::vector<TShownBox> CatchMessageBoxes(const std::function<void()>& command);

// Shows the window and waits until it is active and its activation has been handled.
void ShowActive(QWidget& window);

// A test with a program folder of its own: AppDir, qlx.ini, language/ and english.tip.
class TWindowTest : public testing::Test {
  protected:
    void SetUp() override;

    std::string Folder() const { return folder_.Path().string(); }
    std::string FolderFile(const std::string& name) const {
        return (folder_.Path() / name).string();
    }
    std::string Write(const std::string& name, std::string_view content) const {
        return folder_.Write(name, content);
    }
    TSettingsFile Settings() const { return TSettingsFile(FolderFile("qlx.ini")); }
    // Keeps the tip dialog from opening when a test shows the window for other reasons.
    void TipsOff() const { Settings().WriteBool("STARTUP", "Tips", false); }
    // The main window as the program starts it, over this test's folder.
    std::unique_ptr<TFormMain> Start() const { return std::make_unique<TFormMain>(Folder()); }

  private:
    TTempDir folder_;
};
