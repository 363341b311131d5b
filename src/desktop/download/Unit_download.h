#pragma once
// The download settings dialog: where the log file lives (a web server or an FTP server)
// and how to log in. A passed confirmation fills DownloadInfo for the download command;
// otherwise the record stays as the dialog's creation reset it. The dialog reads the FTP
// port, local folder and anonymous e-mail from the settings file, and the web address of
// the last download from a web server, which it writes when one is confirmed.

#include <QDialog>

struct TDownloadStruct;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFormDownload : public QDialog {
    Q_OBJECT

  public:
    explicit TFormDownload(QWidget* parent = nullptr);

    // The radio group "WEB Server" (index 0) and "FTP Server" (index 1).
    QGroupBox* RadioGroupDownload;
    QButtonGroup* RadioGroupDownloadItems;
    QGroupBox* WebServerGroupBox;
    QLineEdit* HttpLabeledEdit;
    QLineEdit* HttpUserEdit3;
    QLineEdit* HttpPasswordEdit4;
    QLineEdit* HttpDownloadSaveLabeledEdit;
    QPushButton* HttpLocalPathButton;
    QGroupBox* FtpServerGroupBox;
    QLineEdit* FtpSiteNameEdit;
    QLineEdit* FtpPortEdit;
    QLineEdit* FtpUserNameEdit;
    QCheckBox* FtpAnonymousCheckBox;
    QLineEdit* FtpPasswordEdit;
    QLineEdit* FtpLocalPathEdit;
    QPushButton* FtpSelectPathButton;
    QLineEdit* FtpRemotePathEdit;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    // The chosen radio item.
    int ItemIndex() const;
    // Shows the entries of a request as they were typed, for another try of it.
    void ShowEntries(const TDownloadStruct& request);

  public slots:
    void RadioGroupDownloadClick();
    void HttpLocalPathButtonClick();
    void FtpSelectPathButtonClick();
    void FtpAnonymousCheckBoxClick();
    void Button1Click();
    void Button3Click();
    void ButtonCancelClick();
    void ButtonHelpClick();

  private:
    void FormCreate();
    // True when the entries pass; otherwise shows every failed entry in one warning box.
    bool CheckInput();
    // Copies the entries of the chosen box into DownloadInfo and sets Confirmed. The FTP
    // port text is converted before anything is stored: a text that is no number throws
    // and leaves the record as it was, unconfirmed.
    void FillDownloadInfo();
    void Confirm(bool analyseAfterDownload);
};
