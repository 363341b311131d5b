// The download settings dialog with real widgets: its controls, the settings it reads, its
// checks, what a confirmation stores in DownloadInfo, and the anonymous log-in.

#include "app/RecordedDesktop.h"

#include "core/Unit_Util.h"
#include "desktop/download/Unit_download.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

QString Q(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

// The label above an edit.
QString LabelOf(const QWidget& form, const QLineEdit* edit) {
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->buddy() == edit)
            return label->text();
    return {};
}

// Posts a click, so that an error it raises reaches the program's error handler as a click
// of the user would.
void Click(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// The request part of DownloadInfo in one line.
std::string Record() {
    const TDownloadStruct& info = DownloadInfo;
    return std::string(info.Confirmed ? "confirmed " : "unconfirmed ") +
           (info.AnalyseAfterDownload ? "analyse " : "only ") + std::to_string(info.Source) + "|" +
           info.Address + "|" + std::to_string(info.Port) + "|" + info.UserName + "|" +
           info.Password + "|" + info.LocalPath + "|" + info.RemotePath;
}

// Clicks the button and returns the boxes it showed.
std::vector<TShownBox> Press(QAbstractButton* button) {
    return CatchMessageBoxes([&] {
        Click(button);
        QCoreApplication::processEvents();
    });
}

class DownloadDialogTest : public TRecordedDesktopTest {
  protected:
    void SetUp() override {
        TRecordedDesktopTest::SetUp();
        TipsOff();
        window_ = Start();
    }

    std::string DownloadFolder() const { return FolderFile("DownloadFiles"); }

  private:
    std::unique_ptr<TFormMain> window_;
};

TEST_F(DownloadDialogTest, ControlsTextsAndStartingValues) {
    DownloadInfo.Confirmed = true;
    DownloadInfo.Port = 2121;
    DownloadInfo.Address = "left over";
    TFormDownload form(FormMain);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Download Log File Form Internet");
    EXPECT_EQ(form.RadioGroupDownload->title(), " Download Log Files From ");
    EXPECT_EQ(form.RadioGroupDownloadItems->button(0)->text(), "WEB Server");
    EXPECT_EQ(form.RadioGroupDownloadItems->button(1)->text(), "FTP Server");
    EXPECT_EQ(form.ItemIndex(), 0);
    EXPECT_EQ(form.WebServerGroupBox->title(), " WEB Server Setting ");
    EXPECT_EQ(form.FtpServerGroupBox->title(), " FTP Server Setting ");
    EXPECT_FALSE(form.WebServerGroupBox->isHidden());
    EXPECT_TRUE(form.FtpServerGroupBox->isHidden());

    const std::vector<std::pair<const QLineEdit*, const char*>> labels = {
        {form.HttpLabeledEdit, "Site Address"}, {form.HttpUserEdit3, "Username"},
        {form.HttpPasswordEdit4, "Password"},   {form.HttpDownloadSaveLabeledEdit, "Local Path"},
        {form.FtpSiteNameEdit, "Site Address"}, {form.FtpPortEdit, "Port"},
        {form.FtpUserNameEdit, "Username"},     {form.FtpPasswordEdit, "Password"},
        {form.FtpLocalPathEdit, "Local Path"},  {form.FtpRemotePathEdit, "Remote Path"}};
    for (const auto& [edit, label] : labels)
        EXPECT_EQ(LabelOf(form, edit), label) << edit->objectName().toStdString();
    EXPECT_EQ(form.FtpAnonymousCheckBox->text(), "Anonymous");
    EXPECT_FALSE(form.FtpAnonymousCheckBox->isChecked());
    EXPECT_EQ(form.HttpLocalPathButton->text(), "...");
    EXPECT_EQ(form.FtpSelectPathButton->text(), "...");
    EXPECT_EQ(form.FtpPortEdit->maxLength(), 6);
    QStringList captions;
    for (const QPushButton* button :
         {form.Button1, form.Button3, form.ButtonCancel, form.ButtonHelp})
        captions << button->text();
    EXPECT_EQ(captions,
              QStringList({"Download and  Analysis", "&Download Only", "&Cancel", "&Help"}));
    EXPECT_LT(form.Button1->x(), form.Button3->x());
    EXPECT_LT(form.Button3->x(), form.ButtonCancel->x());
    EXPECT_LT(form.ButtonCancel->x(), form.ButtonHelp->x());

    // Without settings: port 21 and the download folder, in both boxes.
    EXPECT_EQ(form.FtpPortEdit->text(), "21");
    EXPECT_EQ(form.FtpLocalPathEdit->text(), Q(DownloadFolder()));
    EXPECT_EQ(form.HttpDownloadSaveLabeledEdit->text(), Q(DownloadFolder()));
    // Passwords show one "*" a character.
    form.HttpPasswordEdit4->setText("abc");
    form.FtpPasswordEdit->setText("abcd");
    EXPECT_EQ(form.HttpPasswordEdit4->displayText(), "***");
    EXPECT_EQ(form.FtpPasswordEdit->displayText(), "****");
    // The record starts afresh.
    EXPECT_FALSE(DownloadInfo.Confirmed);
    EXPECT_EQ(DownloadInfo.Port, 21);
    EXPECT_EQ(DownloadInfo.Address, "");
}

// Each box at its own height, its "..." button at its own size, whichever box shows.
TEST_F(DownloadDialogTest, BoxesAndFolderButtonsKeepTheirNaturalSizes) {
    TFormDownload form(FormMain);
    form.show();
    const std::pair<QGroupBox*, QPushButton*> boxes[] = {
        {form.WebServerGroupBox, form.HttpLocalPathButton},
        {form.FtpServerGroupBox, form.FtpSelectPathButton}};
    for (int source : {0, 1, 0}) {
        form.RadioGroupDownloadItems->button(source)->click();
        QCoreApplication::processEvents();
        const auto& [box, button] = boxes[source];
        EXPECT_EQ(box->height(), box->sizeHint().height()) << source;
        EXPECT_EQ(button->size(), button->sizeHint()) << source;
        EXPECT_EQ(form.size(), form.sizeHint()) << source;
    }
    EXPECT_EQ(form.WebServerGroupBox->width(), form.FtpServerGroupBox->width());
}

// Enter in any edit of either box presses no button, with entries that a press of a
// download button would take: nothing is confirmed, no box or help opens, the dialog stays.
TEST_F(DownloadDialogTest, EnterInAnEditStartsNothing) {
    TFormDownload form(FormMain);
    ShowActive(form);
    form.HttpLabeledEdit->setText("http://www.example.com/logs/access.log");
    form.FtpSiteNameEdit->setText("ftp.example.com");
    form.FtpRemotePathEdit->setText("/logs/access.log");
    for (int source : {0, 1}) {
        form.RadioGroupDownloadItems->button(source)->click();
        QGroupBox* box = source == 0 ? form.WebServerGroupBox : form.FtpServerGroupBox;
        for (QLineEdit* edit : box->findChildren<QLineEdit*>()) {
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                SCOPED_TRACE(edit->objectName().toStdString() +
                             (key == Qt::Key_Enter ? " Enter" : " Return"));
                edit->setFocus();
                const std::vector<TShownBox> shown = CatchMessageBoxes([&] {
                    QTest::keyClick(edit, key);
                    QCoreApplication::processEvents();
                });
                EXPECT_TRUE(shown.empty());
                EXPECT_TRUE(form.isVisible());
                EXPECT_FALSE(DownloadInfo.Confirmed);
                EXPECT_TRUE(Opened.isEmpty());
            }
        }
    }
    for (const QPushButton* button : form.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault())
            << button->objectName().toStdString();
}

// The dialog's own page of the help, not the contents.
TEST_F(DownloadDialogTest, HelpOpensTheHelpFileAndStoresNothing) {
    Write("help/index.htm", "help");
    Write("help/download.htm", "help");
    TFormDownload form(FormMain);
    form.ButtonHelp->click();
    EXPECT_EQ(Opened, QList<QUrl>({QUrl::fromLocalFile(
                          QString::fromStdString(FolderFile("help/download.htm")))}));
    EXPECT_FALSE(DownloadInfo.Confirmed);
}

TEST_F(DownloadDialogTest, ReadsPortAndLocalPathFromTheSettings) {
    Settings().WriteString("FTP", "port", "2121");
    Settings().WriteString("FTP", "localpath", "/srv/logs");
    TFormDownload form(FormMain);
    EXPECT_EQ(form.FtpPortEdit->text(), "2121");
    EXPECT_EQ(form.FtpLocalPathEdit->text(), "/srv/logs");
    EXPECT_EQ(form.HttpDownloadSaveLabeledEdit->text(), "/srv/logs");
}

TEST_F(DownloadDialogTest, ChecksTheEntriesOfTheChosenBox) {
    const QString heading = "We found the follow error:\r\n\r\n";
    const QString noHttp = "* No found \"http://\" in URL.\r\n";
    const QString noPort = "* Ftp port is NULL.\r\n";
    const QString noPath = "* Local Path is NULL.\r\n";
    struct TCase {
        int Source;
        QString Address; // the web address or the FTP site
        QString Port;
        QString LocalPath;
        QString Box; // empty when the entries pass
    };
    const TCase cases[] = {
        {0, "HTTP://WWW.Example.COM/logs/access.log", "", "/tmp", ""},
        {0, "https://www.example.com/logs/access.log", "", "/tmp", heading + noHttp},
        {0, "see http://www.example.com/", "", "/tmp", ""},
        {0, "http://www.example.com/", "", "", heading + noPath},
        {0, "", "", "", heading + noHttp + noPath},
        {1, "", "21", "/tmp", ""},
        {1, "ftp.example.com", "", "/tmp", heading + noPort},
        {1, "ftp.example.com", "", "", heading + noPort + noPath},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Address.toStdString() + " / " + test.Port.toStdString() + " / " +
                     test.LocalPath.toStdString());
        TFormDownload form(FormMain);
        form.show();
        form.RadioGroupDownloadItems->button(test.Source)->click();
        if (test.Source == 0) {
            form.HttpLabeledEdit->setText(test.Address);
            form.HttpDownloadSaveLabeledEdit->setText(test.LocalPath);
        } else {
            form.FtpSiteNameEdit->setText(test.Address);
            form.FtpPortEdit->setText(test.Port);
            form.FtpLocalPathEdit->setText(test.LocalPath);
        }
        const std::vector<TShownBox> boxes = Press(form.Button3);
        if (test.Box.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_TRUE(DownloadInfo.Confirmed);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, test.Box);
        EXPECT_EQ(boxes[0].Title, "Quorvane");
        EXPECT_EQ(boxes[0].Icon, QMessageBox::Warning);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(DownloadInfo.Confirmed);
    }
}

TEST_F(DownloadDialogTest, ConfirmingStoresTheChosenBoxAsTyped) {
    {
        TFormDownload form(FormMain);
        form.show();
        form.RadioGroupDownloadItems->button(1)->click();
        EXPECT_TRUE(form.WebServerGroupBox->isHidden());
        EXPECT_FALSE(form.FtpServerGroupBox->isHidden());
        form.FtpSiteNameEdit->setText(" ftp.example.com ");
        form.FtpPortEdit->setText("2121");
        form.FtpUserNameEdit->setText("Webmaster");
        form.FtpPasswordEdit->setText("s3cret");
        form.FtpLocalPathEdit->setText("/srv/logs");
        form.FtpRemotePathEdit->setText("/logs/access.log");
        EXPECT_TRUE(Press(form.Button1).empty());
        EXPECT_EQ(Record(), "confirmed analyse 1| ftp.example.com |2121|Webmaster|s3cret|"
                            "/srv/logs|/logs/access.log");
    }
    // FTP entries typed, then the web server chosen: only the web box counts.
    TFormDownload form(FormMain);
    form.show();
    form.RadioGroupDownloadItems->button(1)->click();
    form.FtpPortEdit->setText("2121");
    form.FtpRemotePathEdit->setText("/logs/access.log");
    form.RadioGroupDownloadItems->button(0)->click();
    EXPECT_FALSE(form.WebServerGroupBox->isHidden());
    EXPECT_TRUE(form.FtpServerGroupBox->isHidden());
    form.HttpLabeledEdit->setText("http://www.example.com/logs/access.log");
    form.HttpUserEdit3->setText("web");
    form.HttpPasswordEdit4->setText("pass");
    EXPECT_TRUE(Press(form.Button3).empty());
    EXPECT_EQ(Record(), "confirmed only 0|http://www.example.com/logs/access.log|21|web|pass|" +
                            DownloadFolder() + "|");
}

TEST_F(DownloadDialogTest, APortThatIsNoNumberStoresNothing) {
    TFormDownload form(FormMain);
    form.show();
    form.RadioGroupDownloadItems->button(1)->click();
    form.FtpSiteNameEdit->setText("ftp.example.com");
    form.FtpPortEdit->setText("21a");
    const std::vector<TShownBox> boxes = Press(form.Button1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "'21a' is not a valid integer value");
    EXPECT_EQ(boxes[0].Title, "Quorvane");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Record(), "unconfirmed only 0||21||||");
    // Cancel then leaves the record unconfirmed: the command goes no further.
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(DownloadInfo.Confirmed);
}

TEST_F(DownloadDialogTest, AnonymousFixesTheLogInAndClearsItAfterwards) {
    for (const bool withSetting : {false, true}) {
        if (withSetting)
            Settings().WriteString("FTP", "email", "me@example.org");
        TFormDownload form(FormMain);
        form.FtpUserNameEdit->setText("webmaster");
        form.FtpPasswordEdit->setText("s3cret");
        form.FtpAnonymousCheckBox->click();
        EXPECT_EQ(form.FtpUserNameEdit->text(), "anonymous");
        EXPECT_EQ(form.FtpPasswordEdit->text(),
                  withSetting ? "me@example.org" : "anonymous@example.com");
        EXPECT_FALSE(form.FtpUserNameEdit->isEnabled());
        EXPECT_FALSE(form.FtpPasswordEdit->isEnabled());
        EXPECT_NE(form.FtpUserNameEdit->palette().color(QPalette::Base),
                  form.FtpRemotePathEdit->palette().color(QPalette::Base));
        form.FtpAnonymousCheckBox->click();
        EXPECT_EQ(form.FtpUserNameEdit->text(), "");
        EXPECT_EQ(form.FtpPasswordEdit->text(), "");
        EXPECT_TRUE(form.FtpUserNameEdit->isEnabled());
        EXPECT_TRUE(form.FtpPasswordEdit->isEnabled());
        EXPECT_EQ(form.FtpUserNameEdit->palette().color(QPalette::Base),
                  form.FtpRemotePathEdit->palette().color(QPalette::Base));
    }
}

TEST_F(DownloadDialogTest, ACancelledFolderPickerLeavesTheLocalPath) {
    const std::string chosen = FolderFile("chosen");
    std::filesystem::create_directory(chosen);
    TFormDownload form(FormMain);
    form.show();
    for (QPushButton* button : {form.HttpLocalPathButton, form.FtpSelectPathButton}) {
        WithModals([&] { button->click(); },
                   [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    }
    EXPECT_EQ(form.HttpDownloadSaveLabeledEdit->text(), Q(DownloadFolder()));
    EXPECT_EQ(form.FtpLocalPathEdit->text(), Q(DownloadFolder()));
    WithModals([&] { form.FtpSelectPathButton->click(); },
               [&](QWidget* modal) {
                   auto* picker = qobject_cast<QFileDialog*>(modal);
                   ASSERT_NE(picker, nullptr);
                   picker->setDirectory(Q(chosen));
                   static_cast<QDialog*>(picker)->accept();
               });
    EXPECT_EQ(form.FtpLocalPathEdit->text(), Q(chosen));
    EXPECT_EQ(form.HttpDownloadSaveLabeledEdit->text(), Q(DownloadFolder()));
}

} // namespace

// The dialog opens with the keyboard in the address field, holding the web address last
// confirmed (one with a password is not kept); Escape leaves it.
TEST_F(DownloadDialogTest, OpensAtTheAddressLastConfirmedAndEscapeLeaves) {
    const std::vector<std::pair<QString, QString>> confirmed = {
        {"http://www.example.com/logs/access.log", "http://www.example.com/logs/access.log"},
        {"http://web:s3cret@www.example.com/logs/b.log", "http://www.example.com/logs/access.log"},
        {"http://web@www.example.com/logs/c.log", "http://web@www.example.com/logs/c.log"},
    };
    for (const auto& [typed, kept] : confirmed) {
        {
            TFormDownload form(FormMain);
            form.HttpLabeledEdit->setText(typed);
            EXPECT_TRUE(Press(form.Button3).empty());
        }
        TFormDownload form(FormMain);
        ShowActive(form);
        EXPECT_EQ(QApplication::focusWidget(), form.HttpLabeledEdit) << typed.toStdString();
        EXPECT_EQ(form.HttpLabeledEdit->text(), kept);
        QTest::keyClick(form.HttpLabeledEdit, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(DownloadInfo.Confirmed);
    }
    EXPECT_EQ(ReadWholeFile(FolderFile("qlx.ini")).find("s3cret"), std::string::npos);
}

// A request shown again, for another try, comes with its box and entries as typed.
TEST_F(DownloadDialogTest, ARequestShownAgainKeepsItsEntries) {
    TDownloadStruct request;
    request.Source = 1;
    request.Address = "ftp.example.com";
    request.Port = 2121;
    request.UserName = "anonymous";
    request.Password = "me@example.org";
    request.LocalPath = "/srv/logs";
    request.RemotePath = "/logs/access.log";
    TFormDownload form(FormMain);
    form.ShowEntries(request);
    ShowActive(form);
    EXPECT_EQ(form.ItemIndex(), 1);
    EXPECT_FALSE(form.FtpServerGroupBox->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), form.FtpSiteNameEdit);
    EXPECT_TRUE(form.FtpAnonymousCheckBox->isChecked());
    EXPECT_TRUE(Press(form.Button3).empty());
    EXPECT_EQ(Record(), "confirmed only 1|ftp.example.com|2121|anonymous|me@example.org|"
                        "/srv/logs|/logs/access.log");
}
