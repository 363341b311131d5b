// The download command through the main window, with the real dialog and download windows
// against real FTP and web servers on 127.0.0.1: what lands in the log list, the boxes the
// user sees, the status light, the analysis afterwards, and what stays on disk.

#include "app/AppTestSupport.h"

#include "TestServer.h"
#include "core/Unit_Util.h"
#include "desktop/app/Unit_Analysis.h"
#include "desktop/download/Unit_FtpDownload.h"
#include "desktop/download/Unit_HTTPDownload.h"
#include "desktop/download/Unit_download.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

constexpr const char* LogText =
    "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326\r\n"
    "127.0.0.1 - - [10/Oct/2000:14:10:00 -0700] \"GET /b.html HTTP/1.0\" 404 -\n";
// The password of every log-in here: no text the user sees may hold it.
constexpr const char* Password = "s3cret";

void Click(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// One use of the command: how the user fills the dialog, and what came to the screen.
struct TDownloadRun {
    std::function<void(TFormDownload&)> Fill;
    bool Analyse = false; // "Download and  Analysis" rather than "&Download Only"
    bool Cancel = false;  // "&Cancel" instead

    QStringList Windows; // titles, in the order the windows came up
    QStringList Boxes;
    QStringList Labels; // the download window's status line when it came up and at its end
    int BarAtEnd = -1;
    std::optional<TLightState> LightWhileOpen; // during the download window
    int ListedAtAnalysis = -1;                 // rows of the list when the analysis began
    QStringList Reopened; // the address each dialog after the first came back with

    void Run(TFormMain& window) {
        WithModals([&] { window.DownloadLog1Click(); },
                   [&](QWidget* modal) { Handle(window, modal); });
        for (const QString& text : Windows + Boxes + Labels)
            EXPECT_FALSE(text.contains(Password)) << text.toStdString();
    }

  private:
    // Each window is handled once, when it first comes to the top. A download window may
    // have a box above it before the watch sees it: it comes first all the same.
    void Handle(TFormMain& window, QWidget* modal) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TDownloadForm*>(top) && top->isVisible() && top != modal)
                HandleOnce(window, top);
        HandleOnce(window, modal);
    }

    int dialogs_ = 0;

    void HandleOnce(TFormMain& window, QWidget* modal) {
        if (modal->property("handled").toBool())
            return;
        modal->setProperty("handled", true);
        Windows << modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Boxes << box->text();
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        } else if (auto* form = qobject_cast<TFormDownload*>(modal)) {
            // After a transfer that did not complete the dialog comes back with its entries:
            // the user leaves it then.
            if (dialogs_++ > 0) {
                Reopened << form->HttpLabeledEdit->text() + form->FtpSiteNameEdit->text();
                Click(form->ButtonCancel);
                return;
            }
            if (Fill)
                Fill(*form);
            Click(Cancel ? form->ButtonCancel : Analyse ? form->Button1 : form->Button3);
        } else if (auto* download = qobject_cast<TDownloadForm*>(modal)) {
            LightWhileOpen = window.StatusLight->State();
            Labels << download->Label1->text();
            QObject::connect(download, &QDialog::finished, [this, download] {
                Labels << download->Label1->text();
                BarAtEnd = download->findChild<QProgressBar*>()->value();
            });
        } else if (auto* analysis = qobject_cast<TAnalysisForm*>(modal)) {
            ListedAtAnalysis = static_cast<int>(window.LogFiles().Rows().size());
            Click(analysis->ButtonCancel);
        } else {
            ADD_FAILURE() << "an unexpected window: " << modal->windowTitle().toStdString();
            modal->close();
        }
    }
};

class DownloadCommandTest : public TWindowTest {
  protected:
    void SetUp() override {
        TWindowTest::SetUp();
        TipsOff();
        std::filesystem::create_directories(root_.Path() / "logs");
        root_.Write("logs/access.log", LogText);
        std::filesystem::create_directory(Downloads());
        // The HTTP request's files go to a temporary folder of this test's own.
        if (const char* old = std::getenv("TMPDIR"))
            oldTemp_ = old;
        setenv("TMPDIR", temp_.Path().c_str(), 1);
        window_ = Start();
    }

    void TearDown() override {
        if (oldTemp_)
            setenv("TMPDIR", oldTemp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    TFormMain& Window() { return *window_; }
    std::string Downloads() const { return FolderFile("DownloadFiles"); }
    std::string Downloaded(const std::string& name) const { return Downloads() + "/" + name; }

    QStringList Listed() const {
        QStringList paths;
        for (const TLogRow& row : window_->LogFiles().Rows())
            paths << QString::fromLocal8Bit(row.Path);
        return paths;
    }

    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    int FtpPort() {
        if (!ftp_)
            ftp_ = std::make_unique<TTestServer>(
                "ftp_server.py",
                std::vector<std::string>{root_.Path().string(), "webmaster", Password});
        return ftp_->Port();
    }

    std::string HttpAddress(const std::string& path) {
        if (!http_)
            http_ = std::make_unique<TTestServer>("http_server.py",
                                                  std::vector<std::string>{root_.Path().string()});
        return "http://127.0.0.1:" + std::to_string(http_->Port()) + path;
    }

    // Fills the FTP box: this server, the user webmaster, the given remote path.
    std::function<void(TFormDownload&)> Ftp(const std::string& remotePath) {
        const int port = FtpPort();
        return [port, remotePath](TFormDownload& form) {
            form.RadioGroupDownloadItems->button(1)->click();
            form.FtpSiteNameEdit->setText("127.0.0.1");
            form.FtpPortEdit->setText(QString::number(port));
            form.FtpUserNameEdit->setText("webmaster");
            form.FtpPasswordEdit->setText(Password);
            form.FtpRemotePathEdit->setText(QString::fromStdString(remotePath));
        };
    }

    static std::function<void(TFormDownload&)> Web(const std::string& address) {
        return [address](TFormDownload& form) {
            form.HttpLabeledEdit->setText(QString::fromStdString(address));
            form.HttpUserEdit3->setText("web");
            form.HttpPasswordEdit4->setText(Password);
        };
    }

    TTempDir root_;
    TTempDir temp_;

  private:
    std::optional<std::string> oldTemp_;
    std::unique_ptr<TTestServer> ftp_;
    std::unique_ptr<TTestServer> http_;
    std::unique_ptr<TFormMain> window_;
};

TEST_F(DownloadCommandTest, FtpFetchesIntoTheListWithAUserOrAnonymously) {
    // The Local Path chosen in the dialog is where the file goes.
    const std::string chosen = FolderFile("chosen");
    std::filesystem::create_directory(chosen);
    for (const auto& [anonymous, localPath] :
         {std::pair(false, std::string()), std::pair(true, std::string()),
          std::pair(false, chosen)}) {
        TDownloadRun run;
        const auto user = Ftp("/logs/access.log");
        run.Fill = [&](TFormDownload& form) {
            user(form);
            if (anonymous)
                form.FtpAnonymousCheckBox->click();
            if (!localPath.empty())
                form.FtpLocalPathEdit->setText(QString::fromStdString(localPath));
        };
        run.Run(Window());
        EXPECT_EQ(run.Windows,
                  QStringList({"Download Log File Form Internet", "DownLoad Log From FTP Server"}));
        EXPECT_TRUE(run.Boxes.isEmpty()) << run.Boxes.join('|').toStdString();
        EXPECT_EQ(run.LightWhileOpen, TLightState::Busy);
        EXPECT_EQ(run.Labels.last(), "Host 127.0.0.1 Disconnected.");
        EXPECT_EQ(run.BarAtEnd, 100);
        EXPECT_TRUE(DownloadInfo.Completed);
    }
    EXPECT_EQ(Window().StatusLight->State(), TLightState::Free);
    EXPECT_EQ(Listed(), QStringList({QString::fromStdString(Downloaded("access.log")),
                                     QString::fromStdString(Downloaded("access0.log")),
                                     QString::fromStdString(chosen + "/access.log")}));
    EXPECT_EQ(ReadWholeFile(Downloaded("access0.log")), LogText);
    // The start button shows that the list holds files now.
    EXPECT_EQ(Window().ToolButton3Analysis->icon().pixmap(QSize(48, 50)).toImage(),
              Window().ImageListToolBars[StartImage].pixmap(QSize(48, 50)).toImage());
}

TEST_F(DownloadCommandTest, DownloadAndAnalysisAnalysesTheWholeListWhateverTheOutcome) {
    const TClosedPort closed;
    Window().AddLogFile(Write("old.log", LogText));
    struct TCase {
        std::string Name;
        std::function<void(TFormDownload&)> Change;
        QString Box; // how the box the user sees begins; empty for none
    };
    const std::vector<TCase> cases = {
        {"fetched", nullptr, ""},
        {"missing file",
         [](TFormDownload& form) { form.FtpRemotePathEdit->setText("/logs/none.log"); }, "550 "},
        {"refused log-in", [](TFormDownload& form) { form.FtpPasswordEdit->setText("wrong"); }, ""},
        {"closed port",
         [&](TFormDownload& form) { form.FtpPortEdit->setText(QString::number(closed.Port())); },
         ""},
        {"no site", [](TFormDownload& form) { form.FtpSiteNameEdit->clear(); }, ""},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TDownloadRun run;
        const auto fill = Ftp("/logs/access.log");
        run.Fill = [&](TFormDownload& form) {
            fill(form);
            if (test.Change)
                test.Change(form);
        };
        run.Analyse = true;
        run.Run(Window());
        EXPECT_EQ(run.Windows.last(), "Analysis");
        // The old file and the first fetch: the whole list.
        EXPECT_EQ(run.ListedAtAnalysis, 2);
        if (test.Box.isEmpty()) {
            EXPECT_TRUE(run.Boxes.isEmpty()) << run.Boxes.join('|').toStdString();
        } else {
            ASSERT_EQ(run.Boxes.size(), 1);
            EXPECT_TRUE(run.Boxes[0].startsWith(test.Box)) << run.Boxes[0].toStdString();
        }
        EXPECT_EQ(Window().StatusLight->State(), TLightState::Free);
    }
    // Only the first fetch arrived; the failed ones left nothing behind.
    EXPECT_EQ(Names(Downloads()), std::vector<std::string>({"access.log"}));
}

TEST_F(DownloadCommandTest, HttpStoresWhatItFetchedAndTellsWhatFailed) {
    const TClosedPort closed;
    const std::string refused =
        "http://web:" + std::string(Password) + "@127.0.0.1:" + std::to_string(closed.Port());
    const std::string withPassword =
        HttpAddress("/logs/access.log").replace(0, 7, "http://web:" + std::string(Password) + "@");
    struct TCase {
        std::string Address;
        QString Label; // the status line
        bool Added;
        int BarAtEnd; // -1: whatever an error page moved it to
        QString Box;  // "*" for the client's own text
    };
    const std::vector<TCase> cases = {
        {HttpAddress("/logs/access.log"), "Download File access.log", true, 100, ""},
        {HttpAddress("/nolength/logs/access.log"), "Download File access.log", true, 0, ""},
        {withPassword, "Download File access.log", true, 100, ""},
        {HttpAddress("/logs/missing.log"), "Download File missing.log", false, -1,
         "Connected Failed"},
        {HttpAddress("/logs/"), "Download File ", false, 100, ""},
        {HttpAddress("/any/" + std::string(300, 'a') + ".log"),
         "Download File " + QString(300, 'a') + ".log", false, 100, ""},
        {refused + "/logs/access.log", "Download File access.log", false, 0, "*"},
        {refused, "Download File web:***@127.0.0.1:" + QString::number(closed.Port()), false, 0,
         "*"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Address);
        const auto rows = Window().LogFiles().Rows().size();
        TDownloadRun run;
        run.Fill = Web(test.Address);
        run.Run(Window());
        ASSERT_EQ(run.Windows.mid(0, 2), QStringList({"Download Log File Form Internet",
                                                      "Download Log From HTTP Server"}));
        EXPECT_EQ(run.LightWhileOpen, TLightState::Busy);
        EXPECT_EQ(run.Labels.first(), test.Label);
        if (test.BarAtEnd >= 0) {
            EXPECT_EQ(run.BarAtEnd, test.BarAtEnd);
        }
        EXPECT_EQ(Window().LogFiles().Rows().size(), rows + (test.Added ? 1 : 0));
        // A transfer that failed brings the dialog back with its address.
        EXPECT_EQ(run.Reopened,
                  test.Added ? QStringList() : QStringList{QString::fromStdString(test.Address)});
        EXPECT_EQ(DownloadInfo.Completed, test.Added);
        if (test.Box.isEmpty()) {
            EXPECT_TRUE(run.Boxes.isEmpty()) << run.Boxes.join('|').toStdString();
        } else {
            ASSERT_EQ(run.Boxes.size(), 1);
            if (test.Box == "*")
                EXPECT_FALSE(run.Boxes[0].isEmpty() || run.Boxes[0] == "Connected Failed");
            else
                EXPECT_EQ(run.Boxes[0], test.Box);
        }
    }
    EXPECT_EQ(Names(Downloads()),
              std::vector<std::string>({"access.log", "access0.log", "access1.log"}));
    // No body and no header stays in the temporary folder, whatever the outcome.
    EXPECT_TRUE(Names(temp_.Path()).empty());
}

TEST_F(DownloadCommandTest, CancelOpensNoDownloadWindowAndNeverTouchesTheLight) {
    TDownloadRun run;
    std::optional<TLightState> lightInDialog;
    run.Fill = [&](TFormDownload&) { lightInDialog = Window().StatusLight->State(); };
    run.Cancel = true;
    run.Analyse = true;
    run.Run(Window());
    EXPECT_EQ(run.Windows, QStringList({"Download Log File Form Internet"}));
    EXPECT_EQ(lightInDialog, TLightState::Free);
    EXPECT_EQ(Window().StatusLight->State(), TLightState::Free);
    EXPECT_FALSE(DownloadInfo.Confirmed);
}

TEST_F(DownloadCommandTest, PasswordsNeverReachTheSettingsFile) {
    for (const bool web : {false, true}) {
        TDownloadRun run;
        run.Fill = web ? Web(HttpAddress("/logs/access.log")) : Ftp("/logs/access.log");
        run.Run(Window());
    }
    EXPECT_EQ(Window().LogFiles().Rows().size(), 2u);
    EXPECT_EQ(ReadWholeFile(FolderFile("qlx.ini")).find(Password), std::string::npos);
}

} // namespace
